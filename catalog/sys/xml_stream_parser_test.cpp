#include "catalog/sys/xml_stream_parser.h"

#include <expat.h>
#include <glob.h>
#include <gtest/gtest.h>

#include <string>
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
