#include "catalog/sys/xml_stream_parser.h"

#include <expat.h>
#include <glob.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalog/sys/paths.h"
#include "catalog/sys/xml_node.h"

namespace catalog {
namespace {

// The scanner's parts in a compact form: "S:name[a=v,b=w]" start tag, "S/:"
// empty tag, "E:name" end tag, "T:text", "C:cdata", "X:" declaration, "!:"
// comment, "?:target data", "D:" document type.
std::string render(TXmlStreamParser& p, bool withDecl = true) {
  std::string out;
  while (p.Scan()) {
    std::string part;
    switch (p.CurPartType()) {
      case TPartType::ptStartTag:
      case TPartType::ptEmptyTag: {
        part = (p.CurPartType() == TPartType::ptStartTag ? "S:" : "S/:") + std::string(p.CurName());
        if (!p.CurAttr().empty()) {
          part += "[";
          for (std::size_t i = 0; i < p.CurAttr().size(); ++i) {
            if (i) part += ",";
            part += std::string(p.CurAttr()[i].Name) + "=" + std::string(p.CurAttr()[i].Value);
          }
          part += "]";
        }
        break;
      }
      case TPartType::ptEndTag: part = "E:" + std::string(p.CurName()); break;
      case TPartType::ptContent: part = "T:" + std::string(p.CurContent()); break;
      case TPartType::ptCData: part = "C:" + std::string(p.CurContent()); break;
      case TPartType::ptXmlProlog: if (!withDecl) continue; part = "X:"; break;
      case TPartType::ptComment: part = "!:" + std::string(p.CurContent()); break;
      case TPartType::ptPI: part = "?:" + std::string(p.CurName()) + " " + std::string(p.CurContent()); break;
      case TPartType::ptDtdc: part = "D:"; break;
      case TPartType::ptNone: break;
    }
    if (!out.empty()) out += "|";
    out += part;
  }
  return out;
}

std::string scan(std::string_view data) {
  TXmlStreamParser p;
  p.loadFromMemory(data);
  return render(p);
}

struct ScanCase {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(XmlStreamParserTest, PartsOfWellFormedAndMalformedInput) {
  const ScanCase cases[] = {
      {"normalised text", "<a>  x \n\t y  </a>", "S:a|T:x y|E:a"},
      {"blank runs between elements", "<a>\n  <b/>\n  <c></c>\n</a>", "S:a|S/:b|S:c|E:c|E:a"},
      {"predefined and character references",
       "<a t=\"&lt;&gt;&amp;&apos;&quot;\">&lt;x&gt; &#65;&#x42;&#xe4;&#x1F600;</a>",
       "S:a[t=<>&'\"]|T:<x> AB\xC3\xA4\xF0\x9F\x98\x80|E:a"},
      {"reference that is not a number", "<a t=\"&#xZZ;|&#;\">a&#xZZ;b &#0; &#xD800;</a>",
       "S:a[t=\xC2\xBF|\xC2\xBF]|T:a b \xC2\xBF \xC2\xBF|E:a"},
      {"unknown entity gives its name", "<a>&nbsp;x &copy;</a>", "S:a|T:nbspx copy|E:a"},
      {"lone ampersand stays", "<a t=\"a & b\">R&D &amp more</a>", "S:a[t=a & b]|T:R&D &amp more|E:a"},
      {"attribute white space", "<a t=\"x\ty\nz\r\" u='q' v=\"&#10;\"/>", "S/:a[t=x y z ,u=q,v=\n]"},
      {"attributes keep order and duplicates", "<a x=\"1\" x=\"2\" y=\"a=b\"/>", "S/:a[x=1,x=2,y=a=b]"},
      {"cdata verbatim, also empty", "<a> x <![CDATA[  raw <b> ]]> y<![CDATA[]]></a>",
       "S:a|T:x|C:  raw <b> |T:y|C:|E:a"},
      {"zero byte ends the data", std::string("<a>x\0<b/></a>", 13), "S:a|T:x"},
      {"utf-8 byte-order mark", "\xEF\xBB\xBF<a/>", "S/:a"},
      {"declared single-byte encoding",
       "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a t=\"\xE4\">\xFC\x80 \xC3\xA4</a>",
       "X:|S:a[t=\xC3\xA4]|T:\xC3\xBC\xE2\x82\xAC \xC3\x83\xC2\xA4|E:a"},
      {"invalid utf-8 read as cp1252", "<a>\xE4 \xC3\xA4 \xC5\x91</a>", "S:a|T:\xC3\xA4 \xC3\xA4 \xC5\x91|E:a"},
      // UTF-16 is not read: the data ends at its first zero byte.
      {"utf-16 le with mark gives no element", std::string("\xFF\xFE<\0a\0>\0\xE4\0<\0/\0a\0>\0", 18),
       "T:\xC3\xBF\xC3\xBE<"},
      {"utf-16 be without mark, declaration says utf-16",
       std::string("\0<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0U\0T\0F\0-\0\x31\0\x36\0'\0?\0>\0<\0a\0/\0>", 58),
       ""},
      {"end tags are not matched", "<a></b></a></c>", "S:a|E:b|E:a|E:c"},
      {"unterminated comment runs to the end", "<a><!-- x <b/>", "S:a|!: x <b/>"},
      {"unterminated cdata runs to the end", "<a><![CDATA[ x <b/>", "S:a|C: x <b/>"},
      {"unterminated tag", "<a x=\"1\" y", "S:a[x=1,y=]"},
      {"unterminated attribute value", "<a x=\"1 <b/>", "S:a[x=1 <b/>]"},
      {"tag cut short by the next one", "<a x=\"1\" <b>t</b>", "S:a[x=1]|S:b|T:t|E:b"},
      {"less-than that begins no markup", "<a>1 < 2 <= 3 <</a>", "S:a|T:1 < 2 <= 3 <|E:a"},
      {"unquoted values", "<a x=1 y=2/><b z=v>", "S/:a[x=1,y=2]|S:b[z=v]"},
      {"markup kinds", "<!DOCTYPE a [<!ENTITY e \"E &amp; e\">]><?pi some data?><!--c--><a>&e;</a>",
       "D:|?:pi some data|!:c|S:a|T:E & e|E:a"},
      {"text outside elements", "x<a/>y", "T:x|S/:a|T:y"},
      {"empty input", "", ""},
      {"only white space", " \r\n\t ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(scan(c.input), c.expected) << c.what;
}

TEST(XmlStreamParserTest, EncodingNameAndTextPartsKeepTheLastTagName) {
  TXmlStreamParser p;
  p.loadFromMemory("<?xml version='1.0' encoding='windows-1252'?><r><i a='1'>t</i>mixed<![CDATA[c]]></r>");
  std::vector<std::string> namesAtText;
  while (p.Scan()) {
    if (p.CurPartType() == TPartType::ptContent || p.CurPartType() == TPartType::ptCData) {
      namesAtText.emplace_back(p.CurName());
    }
  }
  EXPECT_EQ(p.CurEncoding(), "WINDOWS-1252");
  EXPECT_EQ(namesAtText, (std::vector<std::string>{"i", "i", "i"}));
  // Loading resets the encoding and switches normalisation back on.
  p.Normalize = false;
  p.loadFromMemory("<a> x  y </a>");
  EXPECT_TRUE(p.Normalize);
  EXPECT_EQ(p.CurEncoding(), "UTF-8");
  p.Normalize = false;
  EXPECT_EQ(render(p), "S:a|T: x  y |E:a");
  EXPECT_FALSE(p.loadFromMemoryStream(nullptr));
  const std::string stream = "<s/>";
  EXPECT_TRUE(p.loadFromMemoryStream(&stream));
  EXPECT_EQ(render(p), "S/:s");
}

TEST(XmlStreamParserTest, HostileInputStaysBounded) {
  // Entity expansion is capped in proportion to the input.
  std::string doc = "<!DOCTYPE r [<!ENTITY a \"" + std::string(1000, 'x') + "\">]><r>";
  for (int i = 0; i < 100000; ++i) doc += "&a;";
  doc += "</r>";
  TXmlStreamParser p;
  p.loadFromMemory(doc);
  std::size_t text = 0;
  while (p.Scan()) text += p.CurContent().size();
  EXPECT_LT(text, doc.size() * 5 + (std::size_t{1} << 20) + 100000);

  // Deep nesting and long runs of markup junk scan to the end.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  deep += "<<<<<<!!!!''''\"\"\"\"&&&&;;;;</></></";
  p.loadFromMemory(deep);
  std::size_t parts = 0;
  while (p.Scan()) ++parts;
  EXPECT_GT(parts, 100000u);
}

// ---- Damage: bytes that are not well-formed XML, and lenient reading that loses nothing ----

// The parts and the first damage of the data ("" for none).
struct Scanned {
  std::string parts, damage;
};
Scanned scanWithDamage(std::string_view data) {
  TXmlStreamParser p;
  p.loadFromMemory(data);
  Scanned s;
  s.parts = render(p);
  s.damage = p.damage() ? p.damage()->describe() : "";
  return s;
}

struct DamageCase {
  const char* what;
  std::string input;
  std::string parts;   // what is read: the same as without the damage check
  std::string damage;  // "" for none
};

void expectDamage(const DamageCase& c) {
  const Scanned s = scanWithDamage(c.input);
  EXPECT_EQ(s.parts, c.parts) << c.what;
  EXPECT_EQ(s.damage, c.damage) << c.what;
}

TEST(XmlStreamParserTest, LessThanInsideAnAttributeValueIsDamage) {
  const DamageCase cases[] = {
      {"in double quotes", "<a t=\"x<y\"/>", "S/:a[t=x<y]", "\"<\" in an attribute value at byte 7"},
      {"in single quotes, second attribute", "<a u='1' t='<'/>", "S/:a[u=1,t=<]",
       "\"<\" in an attribute value at byte 12"},
      {"in the declaration", "<?xml version=\"1<0\"?><a/>", "X:|S/:a", "\"<\" in an attribute value at byte 16"},
      {"escaped it is no damage", "<a t=\"x&lt;y\"/>", "S/:a[t=x<y]", ""},
      {"\">\" is no damage", "<a t=\"x>y\"/>", "S/:a[t=x>y]", ""},
      {"in text, comments and CDATA it is no damage", "<a><!--<--><![CDATA[<]]></a>", "S:a|!:<|C:<|E:a", ""},
  };
  for (const auto& c : cases) expectDamage(c);
}

TEST(XmlStreamParserTest, CharactersXmlDoesNotAllowAreDamageWhereverTheyStand) {
  const DamageCase cases[] = {
      {"control in text", "<a>x\x01y</a>", "S:a|T:x\x01y|E:a", "control character 0x01 at byte 4"},
      {"control in text that is changed anyway", "<a>x &amp;\x1F</a>", "S:a|T:x &\x1F|E:a",
       "control character 0x1F at byte 10"},
      {"control in an attribute value", "<a t=\"\x08\"/>", "S/:a[t=\x08]", "control character 0x08 at byte 6"},
      {"control in a tag name", "<a\x0B/>", "S/:a\x0B", "control character 0x0B at byte 2"},
      {"control in an end tag name", "<a></a\x0C>", "S:a|E:a\x0C", "control character 0x0C at byte 6"},
      {"control in an attribute name", "<a b\x0E=\"1\"/>", "S/:a[b\x0E=1]", "control character 0x0E at byte 4"},
      {"control in a comment", "<a/><!--\x7F\x1B-->", "S/:a|!:\x7F\x1B", "control character 0x1B at byte 9"},
      {"control in CDATA", "<a><![CDATA[\x02]]></a>", "S:a|C:\x02|E:a", "control character 0x02 at byte 12"},
      {"control in a processing instruction", "<?pi \x03?><a/>", "?:pi \x03|S/:a",
       "control character 0x03 at byte 5"},
      {"U+FFFE in text", "<a>x\xEF\xBF\xBE</a>", "S:a|T:x\xEF\xBF\xBE|E:a",
       "character U+FFFE that XML does not allow at byte 4"},
      {"U+FFFF in an attribute value", "<a t=\"\xEF\xBF\xBF\"/>", "S/:a[t=\xEF\xBF\xBF]",
       "character U+FFFF that XML does not allow at byte 6"},
      {"U+FFFE in a name", "<a\xEF\xBF\xBE/>", "S/:a\xEF\xBF\xBE",
       "character U+FFFE that XML does not allow at byte 2"},
      {"the first of several counts", "<a t=\"\x01\">\x02</a>", "S:a[t=\x01]|T:\x02|E:a",
       "control character 0x01 at byte 6"},
      // Allowed: tab, CR, LF, DEL, C1 controls written as UTF-8, U+FFFD, U+10FFFF.
      {"allowed characters", "<a t=\"\t\x7F\">\r\n\xC2\x80\xEF\xBF\xBD\xF4\x8F\xBF\xBF<![CDATA[\t]]></a>",
       "S:a[t= \x7F]|T:\xC2\x80\xEF\xBF\xBD\xF4\x8F\xBF\xBF|C:\t|E:a", ""},
  };
  for (const auto& c : cases) expectDamage(c);
}

TEST(XmlStreamParserTest, BytesThatAreNoCharacterInTheDeclaredEncodingAreDamage) {
  const std::string cp1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";  // 45 bytes
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";    // 43 bytes
  const auto declared = [](std::string_view encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>";
  };
  // The bytes Windows-1252 leaves undefined and others from 0x80 up.
  const std::string highBytes = "<a t=\"\x80\x8D\">\x81\x8F\x90\x9D\xA4\xFF</a>";
  const std::string highBytesRead =
      "X:|S:a[t=\xE2\x82\xAC\xC2\x8D]|T:\xC2\x81\xC2\x8F\xC2\x90\xC2\x9D\xC2\xA4\xC3\xBF|E:a";
  const DamageCase cases[] = {
      // UTF-8, declared or not: bytes that begin no UTF-8 sequence are read as
      // Windows-1252, which replaces them.
      {"0xFE in text", "<a>x\xFEy</a>", "S:a|T:x\xC3\xBEy|E:a", "byte 0xFE that is not UTF-8 at byte 4"},
      {"0xFE in an attribute value", "<a t=\"\xFE\"/>", "S/:a[t=\xC3\xBE]", "byte 0xFE that is not UTF-8 at byte 6"},
      {"0xE4 in a tag name", "<a\xE4/>", "S/:a\xC3\xA4", "byte 0xE4 that is not UTF-8 at byte 2"},
      {"0xE4 in a comment", "<a/><!--\xE4-->", "S/:a|!:\xC3\xA4", "byte 0xE4 that is not UTF-8 at byte 8"},
      {"sequence cut short by the quote", "<a t=\"\xC3\"/>", "S/:a[t=\xC3\x83]",
       "byte 0xC3 that is not UTF-8 at byte 6"},
      {"overlong form", "<a>\xC0\x80</a>", "S:a|T:\xC3\x80\xE2\x82\xAC|E:a", "byte 0xC0 that is not UTF-8 at byte 3"},
      {"encoded surrogate", "<a>\xED\xA0\x80</a>", "S:a|T:\xC3\xAD\xC2\xA0\xE2\x82\xAC|E:a",
       "byte 0xED that is not UTF-8 at byte 3"},
      {"overlong three-byte form", "<a>\xE0\x80\x80</a>", "S:a|T:\xC3\xA0\xE2\x82\xAC\xE2\x82\xAC|E:a",
       "byte 0xE0 that is not UTF-8 at byte 3"},
      {"overlong four-byte form in a value", "<a t=\"\xF0\x80\x80\x80\"/>",
       "S/:a[t=\xC3\xB0\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC]", "byte 0xF0 that is not UTF-8 at byte 6"},
      {"sequence above U+10FFFF", "<a>\xF4\x90\x80\x80</a>",
       "S:a|T:\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC|E:a", "byte 0xF4 that is not UTF-8 at byte 3"},
      {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\x85</a>",
       "X:|S:a|T:\xE2\x80\xA6|E:a", "byte 0x85 that is not UTF-8 at byte 41"},
      {"well-formed UTF-8 is no damage", "<\xC3\xA4 t=\"\xF0\x9F\x98\x80\">\xC5\x91</\xC3\xA4>",
       "S:\xC3\xA4[t=\xF0\x9F\x98\x80]|T:\xC5\x91|E:\xC3\xA4", ""},
      // Windows-1252 leaves five bytes undefined.
      {"windows-1252: 0x81", cp1252 + "<a>\x81</a>", "X:|S:a|T:\xC2\x81|E:a",
       "byte 0x81 that WINDOWS-1252 leaves undefined at byte 48"},
      {"windows-1252: 0x8D in a value", cp1252 + "<a t=\"\x8D\"/>", "X:|S/:a[t=\xC2\x8D]",
       "byte 0x8D that WINDOWS-1252 leaves undefined at byte 51"},
      {"windows-1252: 0x8F", cp1252 + "<a>\x8F</a>", "X:|S:a|T:\xC2\x8F|E:a",
       "byte 0x8F that WINDOWS-1252 leaves undefined at byte 48"},
      {"windows-1252: 0x90", cp1252 + "<a>\x90</a>", "X:|S:a|T:\xC2\x90|E:a",
       "byte 0x90 that WINDOWS-1252 leaves undefined at byte 48"},
      {"windows-1252: 0x9D in a name", cp1252 + "<a\x9D/>", "X:|S/:a\xC2\x9D",
       "byte 0x9D that WINDOWS-1252 leaves undefined at byte 47"},
      {"windows-1252: every other byte is a character", cp1252 + "<a t=\"\x80\xFE\">\x9F\xE4\xFF</a>",
       "X:|S:a[t=\xE2\x82\xAC\xC3\xBE]|T:\xC5\xB8\xC3\xA4\xC3\xBF|E:a", ""},
      // ISO-8859-1 and ISO-8859-15 define every byte, under each of their
      // names, in any case.
      {"iso-8859-1: every byte is a character", latin1 + "<a>\x81\x9D\xFE</a>",
       "X:|S:a|T:\xC2\x81\xC2\x9D\xC3\xBE|E:a", ""},
      {"iso-8859-1 in lower case", declared("iso-8859-1") + highBytes, highBytesRead, ""},
      {"iso_8859-1", declared("ISO_8859-1") + highBytes, highBytesRead, ""},
      {"latin1", declared("latin1") + highBytes, highBytesRead, ""},
      {"l1", declared("l1") + highBytes, highBytesRead, ""},
      {"iso-8859-15", declared("ISO-8859-15") + highBytes, highBytesRead, ""},
      {"latin-9", declared("Latin-9") + highBytes, highBytesRead, ""},
      // US-ASCII, and names not known here: only bytes below 0x80.
      {"us-ascii: 0xE4", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xE4</a>", "X:|S:a|T:\xC3\xA4|E:a",
       "byte 0xE4 that is no character of US-ASCII as read here at byte 44"},
      {"unknown encoding: 0xE4", "<?xml version=\"1.0\" encoding=\"UTF-X\"?><a>\xC3\xA4</a>",
       "X:|S:a|T:\xC3\x83\xC2\xA4|E:a", "byte 0xC3 that is no character of UTF-X as read here at byte 41"},
      {"unknown encoding: ASCII is no damage", "<?xml version=\"1.0\" encoding=\"x-unknown\"?><a t=\"v\">t</a>",
       "X:|S:a[t=v]|T:t|E:a", ""},
  };
  for (const auto& c : cases) expectDamage(c);
}

TEST(XmlStreamParserTest, ReplacedCharacterReferencesAreDamageAndLenientOnesAreNot) {
  const DamageCase cases[] = {
      {"not a number in text: a blank", "<a>x&#xZZ;y</a>", "S:a|T:x y|E:a",
       "character reference \"&#xZZ;\" that is not a number at byte 4"},
      {"not a number in a value: an inverted question mark", "<a t=\"&#;\"/>", "S/:a[t=\xC2\xBF]",
       "character reference \"&#;\" that is not a number at byte 6"},
      {"too many digits", "<a>&#000000065;</a>", "S:a|E:a",
       "character reference \"&#000000065;\" that is not a number at byte 3"},
      {"zero", "<a>&#0;</a>", "S:a|T:\xC2\xBF|E:a", "character reference \"&#0;\" that names no character at byte 3"},
      {"surrogate", "<a t=\"&#xD800;\"/>", "S/:a[t=\xC2\xBF]",
       "character reference \"&#xD800;\" that names no character at byte 6"},
      {"beyond Unicode", "<a>&#x110000;</a>", "S:a|T:\xC2\xBF|E:a",
       "character reference \"&#x110000;\" that names no character at byte 3"},
      {"a control XML does not allow", "<a t=\"&#1;\"/>", "S/:a[t=\x01]",
       "character reference \"&#1;\" to a character XML does not allow at byte 6"},
      {"U+FFFF", "<a>&#xFFFF;</a>", "S:a|T:\xEF\xBF\xBF|E:a",
       "character reference \"&#xFFFF;\" to a character XML does not allow at byte 3"},
      {"U+FFFE in a value", "<a t=\"&#xFFFE;\"/>", "S/:a[t=\xEF\xBF\xBE]",
       "character reference \"&#xFFFE;\" to a character XML does not allow at byte 6"},
      {"inside an entity's value", "<!DOCTYPE a [<!ENTITY e \"&#0;\">]><a>&e;</a>", "D:|S:a|T:\xC2\xBF|E:a",
       "character reference \"&#0;\" that names no character at byte 25"},
      // Taken as written: nothing is lost.
      {"lone ampersands", "<a t=\"a & b &\">R&D &amp more &; &#</a>", "S:a[t=a & b &]|T:R&D &amp more &; &#|E:a", ""},
      {"unknown entities keep their names", "<a t=\"&x;\">&nbsp;&copy;</a>", "S:a[t=x]|T:nbspcopy|E:a", ""},
      {"references to allowed characters", "<a t=\"&#9;&#10;&#13;\">&#x20AC;&#xFFFD;&#x10FFFF;&#65;</a>",
       "S:a[t=\t\n\r]|T:\xE2\x82\xAC\xEF\xBF\xBD\xF4\x8F\xBF\xBF" "A|E:a", ""},
  };
  for (const auto& c : cases) expectDamage(c);
}

// A damaged bookmarks file as it is met: a folder id with four bytes
// overwritten, each of them alone and all together; and the same bytes in
// element text.
TEST(XmlStreamParserTest, OverwrittenBytesOfAnIdAreDamageEachAlone) {
  const std::string head = "<bookmarks><folder id=\"";  // the id's value begins at byte 23
  const std::string id = "{8A1C44D2-0B7E-4E61-9F3A-5C2D7E81A402}";
  const std::string tail = "\" ><title>t</title></folder></bookmarks>";
  const struct {
    std::size_t at;
    std::string bytes;
    std::string damage;
  } cases[] = {
      {5, "<", "\"<\" in an attribute value at byte 28"},
      {12, "\xFE", "byte 0xFE that is not UTF-8 at byte 35"},
      {18, "&", ""},  // a lone "&" is taken as written
      {26, "\x01", "control character 0x01 at byte 49"},
  };
  std::string all = id;
  for (const auto& c : cases) {
    std::string one = id;
    one.replace(c.at, 1, c.bytes);
    all.replace(c.at, 1, c.bytes);
    EXPECT_EQ(scanWithDamage(head + one + tail).damage, c.damage) << c.bytes;
  }
  EXPECT_EQ(scanWithDamage(head + all + tail).damage, "\"<\" in an attribute value at byte 28");
  EXPECT_EQ(scanWithDamage(head + id + tail).damage, "");
  EXPECT_EQ(scanWithDamage("<a><b>Biologie \x01</b><c>Chemie \xFE</c></a>").damage,
            "control character 0x01 at byte 15");
  EXPECT_EQ(scanWithDamage("<a><b>Biologie</b><c>Chemie \xFE</c></a>").damage,
            "byte 0xFE that is not UTF-8 at byte 28");
}

// ---- Differential test against expat on real XML files of the system ----

std::string normalizeBlanks(std::string_view s) {
  std::string out;
  bool pending = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      pending = true;
      continue;
    }
    if (pending && !out.empty()) out.push_back(' ');
    pending = false;
    out.push_back(c);
  }
  return out;
}

struct ExpatEvents {
  std::vector<std::string> events;
  std::string text;
  std::string cdata;
  bool inCdata = false;
  XML_Parser parser = nullptr;

  void flush() {
    const std::string t = normalizeBlanks(text);
    if (!t.empty()) events.push_back("T:" + t);
    text.clear();
  }
};

std::vector<std::string> expatEvents(const std::string& data, bool& ok) {
  ExpatEvents ev;
  XML_Parser parser = XML_ParserCreate(nullptr);
  ev.parser = parser;
  XML_SetUserData(parser, &ev);
  XML_SetElementHandler(
      parser,
      [](void* ud, const XML_Char* name, const XML_Char** atts) {
        auto* e = static_cast<ExpatEvents*>(ud);
        e->flush();
        std::string s = std::string("S:") + name;
        const int specified = XML_GetSpecifiedAttributeCount(e->parser);
        for (int i = 0; i < specified; i += 2) {
          s += std::string(" ") + atts[i] + "=" + normalizeBlanks(atts[i + 1]);
        }
        e->events.push_back(s);
      },
      [](void* ud, const XML_Char* name) {
        auto* e = static_cast<ExpatEvents*>(ud);
        e->flush();
        e->events.push_back(std::string("E:") + name);
      });
  XML_SetCharacterDataHandler(parser, [](void* ud, const XML_Char* s, int len) {
    auto* e = static_cast<ExpatEvents*>(ud);
    (e->inCdata ? e->cdata : e->text).append(s, static_cast<std::size_t>(len));
  });
  XML_SetCdataSectionHandler(
      parser,
      [](void* ud) {
        auto* e = static_cast<ExpatEvents*>(ud);
        e->flush();
        e->inCdata = true;
      },
      [](void* ud) {
        auto* e = static_cast<ExpatEvents*>(ud);
        e->events.push_back("C:" + e->cdata);
        e->cdata.clear();
        e->inCdata = false;
      });
  XML_SetCommentHandler(parser, [](void* ud, const XML_Char*) { static_cast<ExpatEvents*>(ud)->flush(); });
  XML_SetProcessingInstructionHandler(parser, [](void* ud, const XML_Char*, const XML_Char*) {
    static_cast<ExpatEvents*>(ud)->flush();
  });
  ok = XML_Parse(parser, data.data(), static_cast<int>(data.size()), 1) == XML_STATUS_OK;
  ev.flush();
  XML_ParserFree(parser);
  return ev.events;
}

std::vector<std::string> scannerEvents(const std::string& data) {
  TXmlStreamParser p;
  p.loadFromMemory(data);
  std::vector<std::string> events;
  while (p.Scan()) {
    switch (p.CurPartType()) {
      case TPartType::ptStartTag:
      case TPartType::ptEmptyTag: {
        std::string s = "S:" + std::string(p.CurName());
        for (const auto& a : p.CurAttr()) s += " " + std::string(a.Name) + "=" + normalizeBlanks(a.Value);
        events.push_back(s);
        if (p.CurPartType() == TPartType::ptEmptyTag) events.push_back("E:" + std::string(p.CurName()));
        break;
      }
      case TPartType::ptEndTag: events.push_back("E:" + std::string(p.CurName())); break;
      case TPartType::ptContent: events.push_back("T:" + std::string(p.CurContent())); break;
      case TPartType::ptCData: events.push_back("C:" + std::string(p.CurContent())); break;
      default: break;
    }
  }
  return events;
}

// One byte of a well-formed user file overwritten, at every position, by a
// byte of each kind the scanner counts: the file is damaged exactly when
// expat refuses it.
TEST(XmlStreamParserTest, AnOverwrittenByteIsDamageExactlyWhenExpatRefusesTheFile) {
  const std::string xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--\r\n*   Do not edit this file.\r\n-->\r\n"
      "<bookmarks version=\"1.2\">\r\n  <folder id=\"{8A1C44D2-0B7E-4E61-9F3A-5C2D7E81A402}\" >\r\n"
      "    <title>Biologie f\xC3\xBCr alle</title>\r\n    <bookmark tab=\"1\" added=\"1\">\r\n"
      "      <desc><![CDATA[ zwei  Blanks ]]></desc>\r\n      <info>\r\n"
      "        <metadata owner=\"qv\" mode=\"2\" title=\"Zelle &lt;1&gt;\"/>\r\n      </info>\r\n    </bookmark>\r\n"
      "  </folder>\r\n</bookmarks>\r\n";
  bool ok = false;
  expatEvents(xml, ok);
  ASSERT_TRUE(ok);
  int refused = 0;
  for (const char byte : {'<', '\xFE', '\x01', '\x1F', '\x81', '\xC3'}) {
    for (std::size_t at = 0; at < xml.size(); ++at) {
      std::string damaged = xml;
      damaged[at] = byte;
      if (damaged == xml) continue;
      expatEvents(damaged, ok);
      std::optional<TXmlDamage> damage;
      LoadXMLNodeListFromMemory(damaged, &damage);
      EXPECT_EQ(damage.has_value(), !ok) << "byte " << int(static_cast<unsigned char>(byte)) << " at " << at << ": "
                                         << (damage ? damage->describe() : "no damage");
      refused += !ok;
    }
  }
  EXPECT_GT(refused, 1000);
}

TEST(XmlStreamParserTest, AgreesWithExpatOnSystemXmlFiles) {
  std::vector<std::string> files = {"/usr/share/mime/packages/freedesktop.org.xml"};
  for (const char* pattern : {"/usr/share/xml/iso-codes/*.xml", "/etc/fonts/conf.d/*.conf"}) {
    glob_t g{};
    if (::glob(pattern, 0, nullptr, &g) == 0) {
      for (std::size_t i = 0; i < g.gl_pathc; ++i) files.emplace_back(g.gl_pathv[i]);
    }
    ::globfree(&g);
  }
  int compared = 0;
  for (const auto& file : files) {
    const auto data = sys::readWholeFile(file);
    if (!data) continue;
    bool ok = false;
    const auto expected = expatEvents(*data, ok);
    if (!ok) continue;  // not well-formed: nothing to compare against
    const auto actual = scannerEvents(*data);
    ASSERT_EQ(actual.size(), expected.size()) << file;
    for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << file << " event " << i;
    // A well-formed file is read to its end without damage.
    std::optional<TXmlDamage> damage;
    LoadXMLNodeListFromMemory(*data, &damage);
    EXPECT_FALSE(damage) << file << ": " << damage->describe();
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no system XML files found";
}

}  // namespace
}  // namespace catalog
