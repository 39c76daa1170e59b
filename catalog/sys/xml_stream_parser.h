// A forgiving pull scanner for the catalog's XML files.
//
// Scan() steps from one part of the document to the next (declaration,
// comment, processing instruction, document type, start, empty and end tags,
// text, CDATA) and never fails: whatever it does not recognise is skipped or
// taken as text, unterminated constructs run to the end of the data, end tags
// are not matched against start tags, and the walk is a loop without
// recursion, so no input makes it crash, hang or allocate without bound.
//
// Text handling:
//  - The data ends at the first zero byte. A UTF-8 byte-order mark is
//    skipped. UTF-16 data is not read: it ends at its first zero byte, before
//    any element (a catalog may keep a file hidden from the readers that way).
//  - The encoding named by the XML declaration decides how bytes are read:
//    "UTF-8" (also the default) as UTF-8, where bytes that are not valid
//    UTF-8 are read one by one as Windows-1252; any other encoding as
//    Windows-1252 bytes. All texts the scanner returns are UTF-8.
//  - In text and attribute values the five predefined entities and decimal
//    and hexadecimal character references are replaced. A character
//    reference that is not a number gives a blank in text and an inverted
//    question mark in an attribute value; one naming no character gives an
//    inverted question mark. Entities declared in an internal document type
//    declaration are expanded (within a budget proportional to the input);
//    any other named reference becomes its bare name; an "&" that does not
//    begin a reference stays as it is.
//  - In attribute values each literal tab, CR and LF becomes a blank; nothing
//    is trimmed.
//  - With Normalize (on after every load), text parts are trimmed of blanks,
//    tabs, CRs and LFs, inner runs of them become one blank, and parts empty
//    after this are not reported. CDATA sections are reported as written,
//    also when empty.
//  - CurName stays the name of the last tag through the text parts after it.
//
// Damage: whatever the scanner repairs, skips or replaces is recorded as the
// data's damage (see damage()), so that a reader can tell a file read to its
// end as well-formed markup from one read only in part; the parts it reports
// stay the same either way. Lenient text handling that loses nothing (a lone
// "&" kept as it is, an unknown entity kept as its name) is no damage.
//
// Which bytes are characters depends on the declared encoding: under UTF-8
// (and without a declaration) every well-formed UTF-8 sequence; under
// Windows-1252 every byte but the five it leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D); under ISO-8859-1 and ISO-8859-15 every byte; under
// US-ASCII and under any encoding the scanner does not know (it reads those
// as Windows-1252 and cannot vouch for that) only the bytes below 0x80.
//
// The views returned by CurName, CurContent and CurAttr stay valid until the
// next call of Scan, StartScan or a load.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace catalog {

enum class TPartType { ptNone, ptXmlProlog, ptComment, ptPI, ptDtdc, ptStartTag, ptEmptyTag, ptEndTag, ptContent, ptCData };

struct TXmlAttr {
  std::string_view Name;
  std::string_view Value;
};

// Where data stops being well-formed markup, and how.
struct TXmlDamage {
  std::size_t offset = 0;  // bytes from the start of the data (a byte-order mark included)
  std::string what;
  // "<what> at byte <offset>".
  std::string describe() const;
};

class TXmlStreamParser {
 public:
  TXmlStreamParser();

  // Copies the stream's bytes into the scanner and resets it (normalisation
  // on, encodings "UTF-8"). False when stream is null.
  bool loadFromMemoryStream(const std::string* stream);
  void loadFromMemory(std::string_view data);
  // Reads a file (resolved without regard to case). False, with a reason in
  // *error, when it cannot be read.
  bool loadFromFile(std::string_view path, std::string* error = nullptr);

  // Back to the start of the loaded data with no current part.
  void StartScan();
  // Moves to the next part; false at the end of the data.
  bool Scan();

  TPartType CurPartType() const { return fPartType; }
  std::string_view CurName() const { return fName; }
  std::string_view CurContent() const { return fContent; }
  const std::vector<TXmlAttr>& CurAttr() const { return fAttrs; }
  // The value of the first attribute of the current tag with that name
  // (exact case), or empty.
  std::string_view attrValue(std::string_view name) const;
  // The encoding in force, upper case ("UTF-8" unless a declaration says
  // otherwise).
  const std::string& CurEncoding() const { return fEncoding; }
  // Where the current part begins, in bytes from the start of the data; at
  // the end of the data, the data's length.
  std::size_t CurOffset() const { return static_cast<std::size_t>(fPartStart - fBegin); }

  // The first damage of the data met since StartScan: markup the scanner
  // had to repair (a tag, end tag, comment, CDATA section, processing
  // instruction, declaration or document type not closed, a tag cut short
  // by the next one, stray characters in a tag, a tag or attribute name
  // that is no name, an attribute without a quoted value, a "<" that begins
  // no markup, a "<!" that begins no known markup, a "<" inside an
  // attribute value, a processing instruction without a name or named
  // "xml", a declaration not at the start); a character XML 1.0 does not allow anywhere (a
  // control character other than tab, CR and LF, U+FFFE, U+FFFF); bytes
  // that are no character in the declared encoding; a character reference
  // that is replaced (not a number, naming no character or one XML does not
  // allow). A zero byte with more data after it counts from the start, as
  // the data ends there. nullopt while none was met.
  const std::optional<TXmlDamage>& damage() const { return fDamage; }

  bool Normalize = true;

 private:
  enum class TextMode { Content, Attribute, Verbatim };
  struct RawAttr {
    std::size_t nameOff, nameLen, valueOff, valueLen;
    bool nameInArena, valueInArena;
  };

  void reset();
  bool scanMarkup();
  bool scanText();
  void scanTag();
  void scanEndTag();
  void scanDeclaration();
  void scanPI();
  void scanDoctype();
  void skipBlanks();
  // Reads the attributes of a tag or declaration up to its end; returns true
  // when the tag ended with "/>".
  bool scanAttributes(bool inDeclaration);
  std::string_view scanName();
  // The text from body up to closer (to the end of the data when there is
  // none), taken as written; the scan goes on after the closer. A closer
  // that is missing is damage of the kind `unclosed`.
  std::string_view verbatimUpTo(const char* body, std::string_view closer, std::string_view unclosed);
  // Records damage at `at` unless damage was met before it.
  void noteDamage(const char* at, std::string_view what);
  // Decodes a run of the buffer. Returns a view of the buffer when nothing
  // changes, else a view of `out` (which it clears first).
  std::string_view decode(const char* begin, const char* end, TextMode mode, std::string& out);
  void decodeSlow(const char* begin, const char* end, TextMode mode, std::string& out);
  bool expandReference(const char*& p, const char* end, TextMode mode, std::string& out, bool& pendingBlank);
  void finishAttrs();
  void setEncoding(std::string_view name);
  // For a run that may read unchanged: notes the characters in it that XML
  // does not allow and returns true; false at the first byte that needs
  // converting (not UTF-8, or any byte from 0x80 up under a single-byte
  // encoding), which leaves the run to decodeSlow.
  bool checkCharacters(const char* begin, const char* end);
  // Notes the UTF-8 form of U+FFFE or U+FFFF at p.
  void noteDisallowed(const char* p);
  // Notes the byte at p (0x80 or above) when the declared single-byte
  // encoding leaves it undefined.
  void checkHighByte(const char* p);

  std::string fBuf;
  const char* fBegin = nullptr;
  const char* fPos = nullptr;
  const char* fEnd = nullptr;
  const char* fPartStart = nullptr;
  // Where the data begins after a byte-order mark.
  const char* fFirst = nullptr;
  bool fUtf8 = true;
  // Which bytes from 0x80 up are characters when fUtf8 is false.
  enum class HighBytes { Cp1252, All, None };
  HighBytes fHighBytes = HighBytes::Cp1252;
  std::string fEncoding;

  TPartType fPartType = TPartType::ptNone;
  std::string_view fName;
  std::string_view fContent;
  std::string fNameBuf;
  std::string fContentBuf;
  std::string fArena;
  std::vector<RawAttr> fRawAttrs;
  std::vector<TXmlAttr> fAttrs;

  // A zero byte that ends the data before its end: where it stood.
  std::optional<std::size_t> fZeroByte;
  std::optional<TXmlDamage> fDamage;

  std::unordered_map<std::string, std::string> fEntities;
  std::size_t fEntityBudget = 0;
};

}  // namespace catalog
