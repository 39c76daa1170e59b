/*
 * Scans an in-memory XML buffer one part at a time. Scan looks at the bytes under fPos and hands
 * off to scanMarkup (tags, end tags, declaration, processing instructions, comments, CDATA,
 * document type) or to scanText; these move fPos past the part and set the current type, name,
 * content and attributes. Text runs go through decode, which returns a view into fBuf when the
 * bytes need no change and otherwise rewrites them, through decodeSlow and expandReference, into a
 * scratch string the parser owns. Repairs and rejected bytes go through noteDamage, which keeps
 * only the earliest offset. The encoding set by the declaration and the entities recorded from the
 * document type change how later parts decode.
 */
#include "catalog/sys/xml_stream_parser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"

namespace catalog {

namespace {

using sys::appendUtf8;

// Byte classes for the fast loops.
constexpr uint8_t kBlank = 1;      // space
constexpr uint8_t kCtrlWs = 2;     // tab, CR, LF
constexpr uint8_t kAmp = 4;        // &
constexpr uint8_t kHigh = 8;       // 0x80..0xFF
constexpr uint8_t kNameStop = 16;  // ends a name: blanks, / > < = quotes, ?, NUL
constexpr uint8_t kLess = 32;      // <
constexpr uint8_t kControl = 64;   // a control character XML 1.0 does not allow

// Builds the 256-entry class table, so one lookup can test a byte against several classes at once,
// or the OR of a whole run's classes. NUL gets only kNameStop, because the control loop starts at
// 1.
constexpr std::array<uint8_t, 256> makeClasses() {
  std::array<uint8_t, 256> t{};
  t[' '] = kBlank | kNameStop;
  t['\t'] = t['\r'] = t['\n'] = kCtrlWs | kNameStop;
  t['&'] = kAmp;
  for (int i = 1; i < 0x20; ++i) {
    if (i != '\t' && i != '\r' && i != '\n') t[i] = kControl;
  }
  for (int i = 0x80; i < 0x100; ++i) t[i] = kHigh;
  // These bytes keep their earlier classes and also end a name. So "<" ends up with kNameStop and
  // kLess, and blanks with kBlank or kCtrlWs and kNameStop.
  for (unsigned char c : {'/', '>', '<', '=', '"', '\'', '?', '\0'}) t[c] |= kNameStop;
  t['<'] |= kLess;
  return t;
}
constexpr std::array<uint8_t, 256> kClass = makeClasses();

// The cast to unsigned char keeps bytes from 0x80 up, which are negative as a signed char, inside
// the table.
inline uint8_t cls(char c) { return kClass[static_cast<unsigned char>(c)]; }
inline bool isWs(char c) { return (cls(c) & (kBlank | kCtrlWs)) != 0; }

// Can c follow "<" as the first character of a tag name?
inline bool startsName(char c) { return (cls(c) & kNameStop) == 0 && c != '&'; }

// Can c begin a well-formed name? Letters, "_", ":" and every byte of a
// character outside ASCII.
inline bool beginsName(char c) {
  // Any byte with kHigh counts, so the first byte of a malformed sequence also passes here. Its
  // bytes are judged later, when the name is decoded.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (cls(c) & kHigh) != 0;
}

constexpr std::string_view kInvertedQuestion = "\xC2\xBF";

// XML 1.0 allows tab, LF, CR, U+0020 to U+D7FF, U+E000 to U+FFFD and
// U+10000 to U+10FFFF.
bool xmlAllows(char32_t cp) {
  // Below 0x20 only the three white-space controls pass. Above that, the surrogates, U+FFFE,
  // U+FFFF and everything past U+10FFFF fail.
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  return (cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000) && cp <= 0x10FFFF;
}

// The length of the well-formed UTF-8 sequence of a character at p (a byte
// from 0x80 up), as sys::decodeUtf8At takes it; 0 when there is none.
// *disallowed tells whether the character is U+FFFE or U+FFFF, which XML
// does not allow.
inline std::size_t utf8SequenceAt(const char* p, const char* end, bool& disallowed) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const auto left = static_cast<std::size_t>(end - p);
  const unsigned b0 = s[0];
  auto cont = [s](std::size_t i) { return (s[i] & 0xC0) == 0x80; };
  // C0 and C1 start only overlong two-byte forms, so the two-byte range begins at C2. Lone
  // continuation bytes (80 to BF) and F5 to FF fall through to the final return 0.
  if (b0 >= 0xC2 && b0 <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    if ((b0 == 0xE0 && s[1] < 0xA0) || (b0 == 0xED && s[1] >= 0xA0)) return 0;  // overlong, surrogate
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF. Only this branch sets the flag, so callers must
    // start it at false.
    disallowed = b0 == 0xEF && s[1] == 0xBF && s[2] >= 0xBE;
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    // F0 with a second byte below 90 would encode a code point below U+10000. F4 with 90 or more
    // would go past U+10FFFF.
    if ((b0 == 0xF0 && s[1] < 0x90) || (b0 == 0xF4 && s[1] >= 0x90)) return 0;  // overlong, above U+10FFFF
    return 4;
  }
  return 0;
}

// "0x0B"
std::string byteText(char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto u = static_cast<unsigned char>(c);
  return {'0', 'x', kHex[u >> 4], kHex[u & 15]};
}

// A text from the data as it may stand in a message: valid UTF-8 without
// control characters.
std::string shown(std::string_view raw) {
  std::string text = sys::toValidUtf8(raw);
  for (char& c : text) {
    // Every byte below 0x20 becomes "?", so a message carries no control characters taken from the
    // data.
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return text;
}

// Gives the first occurrence of seq in [p, end), or null. When fewer bytes than seq remain, the
// answer is null at once.
const char* findSeq(const char* p, const char* end, std::string_view seq) {
  if (static_cast<std::size_t>(end - p) < seq.size()) return nullptr;
  const char* last = end - seq.size();
  while (p <= last) {
    // Looks for seq's first byte only where the whole of seq still fits, then compares in full. On
    // a mismatch the search resumes one byte further on.
    p = static_cast<const char*>(std::memchr(p, seq[0], static_cast<std::size_t>(last - p + 1)));
    if (!p) return nullptr;
    if (std::memcmp(p, seq.data(), seq.size()) == 0) return p;
    ++p;
  }
  return nullptr;
}

}  // namespace

// For example, "zero byte at byte 12".
std::string TXmlDamage::describe() const { return what + " at byte " + std::to_string(offset); }

TXmlStreamParser::TXmlStreamParser() { reset(); }

void TXmlStreamParser::reset() {
  Normalize = true;
  fEncoding = "UTF-8";
  fUtf8 = true;
  fHighBytes = HighBytes::Cp1252;
  fEntities.clear();
  fEntityBudget = 0;
  fBegin = fPos = fEnd = fPartStart = fFirst = fBuf.data();
  fZeroByte.reset();
  fDamage.reset();
  fPartType = TPartType::ptNone;
  fName = {};
  fContent = {};
  fRawAttrs.clear();
  fAttrs.clear();
}

bool TXmlStreamParser::loadFromMemoryStream(const std::string* stream) {
  if (!stream) return false;
  loadFromMemory(*stream);
  return true;
}

void TXmlStreamParser::loadFromMemory(std::string_view data) {
  // The data is copied, so the views and offsets the scanner hands out point into fBuf rather than
  // into the caller's memory.
  fBuf.assign(data);
  // The text ends at the first zero byte (so UTF-16 data gives no element);
  // one with more data after it cuts that data off.
  std::optional<std::size_t> zeroByte;
  if (const void* nul = std::memchr(fBuf.data(), 0, fBuf.size())) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - fBuf.data());
    // A zero byte that is the last byte cuts off nothing and is no damage. One with bytes after it
    // is remembered, so that StartScan can record it on every scan.
    if (at + 1 < fBuf.size()) zeroByte = at;
    fBuf.resize(at);
  }
  // reset has to come after the copy and the truncation, because it points every cursor at
  // fBuf.data(). It also clears fZeroByte, which is why the value is set again on the next line.
  reset();
  fZeroByte = zeroByte;
  StartScan();
}

bool TXmlStreamParser::loadFromFile(std::string_view path, std::string* error) {
  auto data = sys::readWholeFile(path, error);
  if (!data) return false;
  loadFromMemory(*data);
  return true;
}

void TXmlStreamParser::StartScan() {
  fBegin = fBuf.data();
  fEnd = fBegin + fBuf.size();
  fPos = fBegin;
  // Skips a UTF-8 byte-order mark. fFirst marks the spot after it, so a declaration right after
  // the mark still counts as being at the start.
  if (fEnd - fPos >= 3 && std::memcmp(fPos, "\xEF\xBB\xBF", 3) == 0) fPos += 3;
  fFirst = fPos;
  fEncoding = "UTF-8";
  fUtf8 = true;
  fHighBytes = HighBytes::Cp1252;
  fEntities.clear();
  // Caps the total bytes that declared entities may expand to. For example, 1000 input bytes allow
  // 4000 + 1048576 bytes.
  fEntityBudget = fBuf.size() * 4 + (std::size_t{1} << 20);
  fPartStart = fPos;
  fDamage.reset();
  // The zero byte is recorded before the walk starts. Any damage met later lies at or after
  // fFirst, not below the zero byte's offset, so noteDamage keeps the zero byte.
  if (fZeroByte) fDamage = TXmlDamage{*fZeroByte, "zero byte"};
  fPartType = TPartType::ptNone;
  fName = {};
  fContent = {};
  fRawAttrs.clear();
  fAttrs.clear();
}

std::string_view TXmlStreamParser::attrValue(std::string_view name) const {
  // A linear search that takes the first match. A missing attribute and an empty value both give
  // an empty view.
  for (const auto& a : fAttrs) {
    if (a.Name == name) return a.Value;
  }
  return {};
}

void TXmlStreamParser::noteDamage(const char* at, std::string_view what) {
  const auto offset = static_cast<std::size_t>(at - fBegin);
  // The earliest offset wins, not the first damage met. For example, damage at 50 followed by
  // damage at 20 leaves 20. A repeat at the same offset keeps the older text.
  if (!fDamage || offset < fDamage->offset) fDamage = TXmlDamage{offset, std::string(what)};
}

bool TXmlStreamParser::Scan() {
  while (fPos < fEnd) {
    fPartStart = fPos;
    // A "<" as the last byte, or one that cannot begin markup, falls through to scanText.
    if (*fPos == '<' && fPos + 1 < fEnd) {
      const char next = fPos[1];
      if (next == '/' || next == '!' || next == '?' || startsName(next)) {
        // scanMarkup returns true in every branch shown, so only scanText can drive the loop on.
        // It returns false for a run that normalisation empties.
        if (scanMarkup()) return true;
        continue;
      }
    }
    if (scanText()) return true;
  }
  // The end of the data leaves CurOffset equal to the data's length. fName is left alone here, as
  // it is after text parts.
  fPartStart = fEnd;
  fPartType = TPartType::ptNone;
  return false;
}

void TXmlStreamParser::skipBlanks() {
  while (fPos < fEnd && isWs(*fPos)) ++fPos;
}

std::string_view TXmlStreamParser::scanName() {
  const char* start = fPos;
  uint8_t acc = 0;
  while (fPos < fEnd && (cls(*fPos) & kNameStop) == 0) acc |= cls(*fPos++);
  if ((acc & (kHigh | kControl)) == 0) return {start, static_cast<std::size_t>(fPos - start)};
  return decode(start, fPos, TextMode::Verbatim, fNameBuf);
}

bool TXmlStreamParser::scanText() {
  const char* start = fPos;
  // The text runs to the next "<" that begins markup.
  const char* p = fPos;
  for (;;) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(fEnd - p)));
    if (!p) {
      p = fEnd;
      break;
    }
    if (p + 1 < fEnd) {
      const char next = p[1];
      if (next == '/' || next == '!' || next == '?' || startsName(next)) break;
    }
    // A "<" that begins no markup stays in the text, and the search goes on after it. The same
    // holds for a "<" as the last byte.
    noteDamage(p, "\"<\" that begins no markup");
    ++p;
  }
  if (p == start) ++p;  // a lone "<" at the very end
  fPos = p;
  // Under Normalize, a run that is only white space is dropped before any decoding. Scan then
  // moves on to the next part.
  if (Normalize) {
    const char* q = start;
    while (q < p && isWs(*q)) ++q;
    if (q == p) return false;
  }
  fContent = decode(start, p, TextMode::Content, fContentBuf);
  // A run can also become empty only after decoding. For example, "&#32;" expands to a blank,
  // which normalisation drops.
  if (Normalize && fContent.empty()) return false;
  fPartType = TPartType::ptContent;
  return true;
}

bool TXmlStreamParser::scanMarkup() {
  const char next = fPos[1];
  if (next == '/') {
    scanEndTag();
    return true;
  }
  if (next == '?') {
    // The declaration needs "<?xml" followed by white space or "?". So "<?xml-stylesheet" and
    // "<?XML " go to scanPI. There the second is damage, because its name lowers to "xml".
    if (fEnd - fPos >= 6 && std::memcmp(fPos, "<?xml", 5) == 0 && (isWs(fPos[5]) || fPos[5] == '?')) {
      scanDeclaration();
    } else {
      scanPI();
    }
    return true;
  }
  if (next == '!') {
    if (fEnd - fPos >= 4 && std::memcmp(fPos, "<!--", 4) == 0) {
      fContent = verbatimUpTo(fPos + 4, "-->", "comment not closed");
      fPartType = TPartType::ptComment;
      return true;
    }
    if (fEnd - fPos >= 9 && std::memcmp(fPos, "<![CDATA[", 9) == 0) {
      fContent = verbatimUpTo(fPos + 9, "]]>", "CDATA section not closed");
      fPartType = TPartType::ptCData;
      return true;
    }
    scanDoctype();
    return true;
  }
  scanTag();
  return true;
}

void TXmlStreamParser::scanTag() {
  ++fPos;  // "<"
  // Scan made sure a byte follows "<", so *fPos is in range here.
  if (!beginsName(*fPos)) noteDamage(fPartStart, "tag name that is no name");
  fName = scanName();
  const bool empty = scanAttributes(false);
  fPartType = empty ? TPartType::ptEmptyTag : TPartType::ptStartTag;
  fContent = {};
}

void TXmlStreamParser::scanEndTag() {
  const char* start = fPos;
  fPos += 2;  // "</"
  fName = scanName();
  if (fName.empty()) noteDamage(start, "end tag without a name");
  skipBlanks();
  // The skip stops at "<" as well as ">", so a cut-off end tag does not swallow the tag after it.
  if (fPos < fEnd && *fPos != '>' && *fPos != '<') noteDamage(fPos, "end tag holding more than a name");
  while (fPos < fEnd && *fPos != '>' && *fPos != '<') ++fPos;
  if (fPos < fEnd && *fPos == '>') {
    ++fPos;
  } else {
    noteDamage(start, "end tag not closed");
  }
  fRawAttrs.clear();
  fAttrs.clear();
  fContent = {};
  fPartType = TPartType::ptEndTag;
}

void TXmlStreamParser::scanDeclaration() {
  if (fPartStart != fFirst) noteDamage(fPartStart, "declaration not at the start");
  fPos += 5;  // "<?xml"
  fName = "xml";
  scanAttributes(true);
  fContent = {};
  fPartType = TPartType::ptXmlProlog;
  // Only the first encoding attribute counts. It governs the parts that follow; the declaration's
  // own values were already decoded under the earlier setting.
  for (const auto& a : fAttrs) {
    if (a.Name == "encoding") {
      setEncoding(a.Value);
      break;
    }
  }
}

void TXmlStreamParser::setEncoding(std::string_view name) {
  // Names compare after upper-casing, so "latin1" matches "LATIN1". An empty value falls back to
  // UTF-8.
  fEncoding = sys::toUpper(name);
  if (fEncoding.empty()) fEncoding = "UTF-8";
  fUtf8 = fEncoding == "UTF-8" || fEncoding == "UTF8";
  static constexpr std::string_view kAllBytes[] = {"ISO-8859-1", "ISO8859-1",   "ISO_8859-1", "LATIN1",
                                                   "LATIN-1",    "L1",          "ISO-8859-15", "ISO8859-15",
                                                   "ISO_8859-15", "LATIN-9",    "LATIN9"};
  if (fEncoding == "WINDOWS-1252" || fEncoding == "CP1252") {
    fHighBytes = HighBytes::Cp1252;
  } else if (std::find(std::begin(kAllBytes), std::end(kAllBytes), fEncoding) != std::end(kAllBytes)) {
    fHighBytes = HighBytes::All;
  } else {
    // For example, "UTF-16" lands here, and then every byte from 0x80 up is noted as damage.
    fHighBytes = HighBytes::None;  // US-ASCII, and any encoding not known here
  }
}

void TXmlStreamParser::scanPI() {
  fPos += 2;  // "<?"
  fRawAttrs.clear();
  fAttrs.clear();
  fName = scanName();
  if (fName.empty() || !beginsName(fName.front())) {
    noteDamage(fPartStart, "processing instruction without a name");
  } else if (sys::toLower(fName) == "xml") {
    noteDamage(fPartStart, "declaration not read as one");
  } else if (fPos < fEnd && !isWs(*fPos) && !(*fPos == '?' && fPos + 1 < fEnd && fPos[1] == '>')) {
    noteDamage(fPos, "processing instruction name that is no name");
  }
  skipBlanks();
  fContent = verbatimUpTo(fPos, "?>", "processing instruction not closed");
  fPartType = TPartType::ptPI;
}

void TXmlStreamParser::scanDoctype() {
  // "<!" up to the ">" outside quotes and outside an internal subset "[...]";
  // the internal subset's general entity declarations are recorded.
  const char* start = fPos;
  if (fEnd - fPos < 9 || std::memcmp(fPos, "<!DOCTYPE", 9) != 0)
    noteDamage(start, "\"<!\" that begins no known markup");
  fPos += 2;
  int depth = 0;
  bool closed = false;
  while (fPos < fEnd) {
    const char c = *fPos;
    // A quoted literal is skipped whole, so a ">" or "[" inside quotes neither closes the
    // declaration nor changes the depth. A quote left open runs to the end of the data.
    if (c == '"' || c == '\'') {
      const void* q = std::memchr(fPos + 1, c, static_cast<std::size_t>(fEnd - fPos - 1));
      fPos = q ? static_cast<const char*>(q) + 1 : fEnd;
      continue;
    }
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      // A stray "]" never takes the depth below zero. The ">" at depth zero can still close the
      // declaration.
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      ++fPos;
      closed = true;
      break;
    } else if (depth > 0 && c == '<') {
      // Comments inside the internal subset are skipped whole, so a quote or bracket in them does
      // not mislead the walk.
      if (fEnd - fPos >= 4 && std::memcmp(fPos, "<!--", 4) == 0) {
        const char* close = findSeq(fPos + 4, fEnd, "-->");
        fPos = close ? close + 3 : fEnd;
        continue;
      }
      if (fEnd - fPos >= 8 && std::memcmp(fPos, "<!ENTITY", 8) == 0 && isWs(fPos[8])) {
        fPos += 8;
        skipBlanks();
        const bool parameter = fPos < fEnd && *fPos == '%';
        if (parameter) {
          ++fPos;
          skipBlanks();
        }
        const std::string name(scanName());
        skipBlanks();
        if (fPos < fEnd && (*fPos == '"' || *fPos == '\'')) {
          const char quote = *fPos++;
          const char* vBegin = fPos;
          const void* q = std::memchr(fPos, quote, static_cast<std::size_t>(fEnd - fPos));
          const char* vEnd = q ? static_cast<const char*>(q) : fEnd;
          fPos = q ? vEnd + 1 : fEnd;
          // Parameter entities are read over but not kept. A name declared twice keeps its first
          // value. The table stops taking entries at 10000.
          if (!parameter && !name.empty() && fEntities.size() < 10000 && !fEntities.count(name)) {
            // References inside the value are replaced now, as text without
            // normalisation; entities declared before count (within the budget).
            std::string value;
            // Normalisation is switched off just for the value, so the stored text keeps its white
            // space. The value is normalised, like other text, where it is later expanded.
            const bool normalize = Normalize;
            Normalize = false;
            decodeSlow(vBegin, vEnd, TextMode::Content, value);
            Normalize = normalize;
            fEntities.emplace(name, std::move(value));
          }
        }
        continue;
      }
    }
    ++fPos;
  }
  if (!closed) noteDamage(start, "document type declaration not closed");
  fName = {};
  // The content is what stands between "<!" and the closing ">", both left out. An unclosed
  // declaration runs to the end of the data.
  fContent = decode(start + 2, fPos > start + 2 && fPos[-1] == '>' ? fPos - 1 : fPos, TextMode::Verbatim, fContentBuf);
  fRawAttrs.clear();
  fAttrs.clear();
  fPartType = TPartType::ptDtdc;
}

bool TXmlStreamParser::scanAttributes(bool inDeclaration) {
  fRawAttrs.clear();
  // The arena is cleared per tag, so the previous tag's attribute views are invalid from here on.
  fArena.clear();
  bool empty = false;
  auto place = [&](const char* begin, const char* end, TextMode mode, std::size_t& off, std::size_t& len,
                   bool& inArena) {
    std::string tmp;
    const std::string_view d = decode(begin, end, mode, tmp);
    // The decoded text is placed as an offset, into fBuf when it is unchanged and into fArena when
    // it is not. Pointers into fArena could dangle when a later append makes it grow, so views are
    // built only in finishAttrs.
    if (d.data() == begin && d.size() == static_cast<std::size_t>(end - begin)) {
      off = static_cast<std::size_t>(begin - fBuf.data());
      inArena = false;
    } else {
      off = fArena.size();
      fArena.append(d);
      inArena = true;
    }
    len = d.size();
  };
  bool closed = false;
  while (fPos < fEnd) {
    skipBlanks();
    if (fPos >= fEnd) break;
    const char c = *fPos;
    if (inDeclaration && c == '?' && fPos + 1 < fEnd && fPos[1] == '>') {
      fPos += 2;
      closed = true;
      break;
    }
    if (c == '>') {
      if (inDeclaration) noteDamage(fPos, "declaration not closed by \"?>\"");
      ++fPos;
      closed = true;
      break;
    }
    // The "<" is not consumed, so the next Scan starts the following tag there.
    if (c == '<') {  // a tag cut short by the next one
      noteDamage(fPos, "tag cut short by the next one");
      closed = true;
      break;
    }
    if (c == '/') {
      if (fPos + 1 < fEnd && fPos[1] == '>') {
        fPos += 2;
        empty = true;
        closed = true;
        break;
      }
      noteDamage(fPos, "stray \"/\" in a tag");
      ++fPos;
      continue;
    }
    // After the checks above, the bytes left that end a name are "=", the quotes, "?" and NUL.
    if ((cls(c) & kNameStop) != 0) {  // a stray "=", quote or "?"
      noteDamage(fPos, "stray character in a tag");
      ++fPos;
      continue;
    }
    const char* nBegin = fPos;
    if (!beginsName(c)) noteDamage(fPos, "attribute name that is no name");
    while (fPos < fEnd && (cls(*fPos) & kNameStop) == 0) ++fPos;
    const char* nEnd = fPos;
    RawAttr a{};
    place(nBegin, nEnd, TextMode::Verbatim, a.nameOff, a.nameLen, a.nameInArena);
    skipBlanks();
    const char* vBegin = fPos;
    const char* vEnd = fPos;
    // An attribute without "=" is still kept, with an empty value.
    if (fPos >= fEnd || *fPos != '=') noteDamage(nBegin, "attribute without a value");
    if (fPos < fEnd && *fPos == '=') {
      ++fPos;
      skipBlanks();
      if (fPos < fEnd && (*fPos == '"' || *fPos == '\'')) {
        const char quote = *fPos++;
        vBegin = fPos;
        const void* q = std::memchr(fPos, quote, static_cast<std::size_t>(fEnd - fPos));
        vEnd = q ? static_cast<const char*>(q) : fEnd;
        fPos = q ? vEnd + 1 : fEnd;  // a value not closed leaves the tag not closed
      } else {
        noteDamage(fPos, "attribute value without quotes");
        vBegin = fPos;
        while (fPos < fEnd && !isWs(*fPos) && *fPos != '>') ++fPos;
        vEnd = fPos;
        // "<a x=1/>": the slash closes the tag rather than belonging to the value.
        if (vEnd > vBegin && vEnd[-1] == '/' && fPos < fEnd && *fPos == '>') {
          --vEnd;
          ++fPos;
          empty = true;
          closed = true;
          place(vBegin, vEnd, TextMode::Attribute, a.valueOff, a.valueLen, a.valueInArena);
          fRawAttrs.push_back(a);
          break;
        }
      }
    }
    place(vBegin, vEnd, TextMode::Attribute, a.valueOff, a.valueLen, a.valueInArena);
    fRawAttrs.push_back(a);
  }
  if (!closed) noteDamage(fPartStart, inDeclaration ? "declaration not closed" : "tag not closed");
  finishAttrs();
  return empty;
}

void TXmlStreamParser::finishAttrs() {
  fAttrs.clear();
  fAttrs.reserve(fRawAttrs.size());
  for (const auto& a : fRawAttrs) {
    // Each part of an attribute picks its own base, since a name can be unchanged in fBuf while
    // its value was rewritten into fArena.
    const char* nb = a.nameInArena ? fArena.data() : fBuf.data();
    const char* vb = a.valueInArena ? fArena.data() : fBuf.data();
    fAttrs.push_back({{nb + a.nameOff, a.nameLen}, {vb + a.valueOff, a.valueLen}});
  }
}

std::string_view TXmlStreamParser::verbatimUpTo(const char* body, std::string_view closer,
                                                std::string_view unclosed) {
  const char* close = findSeq(body, fEnd, closer);
  if (!close) noteDamage(fPartStart, unclosed);
  fPos = close ? close + closer.size() : fEnd;
  // An unclosed comment, CDATA section or processing instruction runs to the end of the data.
  return decode(body, close ? close : fEnd, TextMode::Verbatim, fContentBuf);
}

bool TXmlStreamParser::checkCharacters(const char* begin, const char* end) {
  for (const char* p = begin; p < end;) {
    const uint8_t k = cls(*p);
    if ((k & (kHigh | kControl)) == 0) {
      ++p;
      continue;
    }
    if (k & kControl) {
      noteDamage(p, "control character " + byteText(*p));
      ++p;
      continue;
    }
    // A byte to convert: the slow path reads (and checks) the run.
    if (!fUtf8) return false;
    bool disallowed = false;
    const std::size_t length = utf8SequenceAt(p, end, disallowed);
    if (length == 0) return false;
    if (disallowed) noteDisallowed(p);
    p += length;
  }
  return true;
}

void TXmlStreamParser::noteDisallowed(const char* p) {
  // p[2] is the last byte of EF BF BE or EF BF BF, which tells the two characters apart.
  noteDamage(p, std::string("character ") + (p[2] == '\xBE' ? "U+FFFE" : "U+FFFF") + " that XML does not allow");
}

void TXmlStreamParser::checkHighByte(const char* p) {
  const auto byte = static_cast<unsigned char>(*p);
  switch (fHighBytes) {
    case HighBytes::All:
      return;
    case HighBytes::Cp1252:
      if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
        noteDamage(p, "byte " + byteText(*p) + " that " + fEncoding + " leaves undefined");
      return;
    case HighBytes::None:
      noteDamage(p, "byte " + byteText(*p) + " that is no character of " + fEncoding + " as read here");
      return;
  }
}

std::string_view TXmlStreamParser::decode(const char* begin, const char* end, TextMode mode, std::string& out) {
  // Fast path: most runs need no change at all.
  uint8_t acc = 0;
  // One pass ORs the classes of the run's bytes. That tells which of the checks below the run
  // needs at all.
  for (const char* p = begin; p < end; ++p) acc |= cls(*p);
  if ((acc & kLess) && mode == TextMode::Attribute) {
    // The "<" is located only to report its offset. The byte itself stays in the value.
    noteDamage(static_cast<const char*>(std::memchr(begin, '<', static_cast<std::size_t>(end - begin))),
               "\"<\" in an attribute value");
  }
  bool plain = true;
  // In text and attribute values, an "&" may begin a reference, and tab, CR or LF must change, so
  // the run needs rewriting. Verbatim runs keep both.
  if (mode != TextMode::Verbatim && (acc & (kAmp | kCtrlWs))) plain = false;
  if (plain && mode == TextMode::Content && Normalize && (acc & kBlank)) {
    const std::string_view v(begin, static_cast<std::size_t>(end - begin));
    // Under Normalize, single blanks between words can stay as they are. A leading, trailing or
    // doubled blank needs rewriting. For example, "a b" stays on the fast path, while " a" and "a
    // b" do not.
    if (v.front() == ' ' || v.back() == ' ' || v.find("  ") != std::string_view::npos) plain = false;
  }
  // When checkCharacters notes damage and then gives up, decodeSlow notes the same bytes again.
  // The repeats have the same offsets, so noteDamage keeps the first record.
  if (plain && (acc & (kHigh | kControl))) plain = checkCharacters(begin, end);
  if (plain) return {begin, static_cast<std::size_t>(end - begin)};
  decodeSlow(begin, end, mode, out);
  return out;
}

void TXmlStreamParser::decodeSlow(const char* begin, const char* end, TextMode mode, std::string& out) {
  out.clear();
  out.reserve(static_cast<std::size_t>(end - begin));
  const bool normalize = mode == TextMode::Content && Normalize;
  // A blank is held back and written only before the next character that is not white space, and
  // only when out is not empty. This trims both ends and collapses runs: "  a \n b " becomes "a
  // b".
  bool pendingBlank = false;
  const char* p = begin;
  while (p < end) {
    const char c = *p;
    const uint8_t k = cls(c);
    if ((k & kAmp) && mode != TextMode::Verbatim) {
      // When the "&" begins no reference, it falls through and is copied as an ordinary byte.
      if (expandReference(p, end, mode, out, pendingBlank)) continue;
    }
    if (k & (kBlank | kCtrlWs)) {
      ++p;
      if (normalize) {
        pendingBlank = true;
      } else if (mode == TextMode::Attribute) {
        out.push_back(' ');
      } else {
        out.push_back(c);
      }
      continue;
    }
    if (pendingBlank) {
      if (!out.empty()) out.push_back(' ');
      pendingBlank = false;
    }
    if ((k & (kHigh | kControl)) == 0) {
      out.push_back(c);
      ++p;
      continue;
    }
    if (k & kControl) {
      noteDamage(p, "control character " + byteText(c));
      out.push_back(c);
      ++p;
      continue;
    }
    if (fUtf8) {
      bool disallowed = false;
      if (const std::size_t length = utf8SequenceAt(p, end, disallowed)) {
        if (disallowed) noteDisallowed(p);
        out.append(p, length);
        p += length;
        continue;
      }
      noteDamage(p, "byte " + byteText(c) + " that is not UTF-8");
    } else {
      checkHighByte(p);
    }
    // Reached for a byte that is not UTF-8 and for any byte from 0x80 up under another encoding.
    // Mapping it as Windows-1252 keeps the output UTF-8.
    appendUtf8(out, sys::cp1252ToUnicode(static_cast<unsigned char>(c)));
    ++p;
  }
}

// Expands the reference at p (which points at "&"). Returns false, leaving p
// alone, when the "&" does not begin a reference.
bool TXmlStreamParser::expandReference(const char*& p, const char* end, TextMode mode, std::string& out,
                                       bool& pendingBlank) {
  const bool normalize = mode == TextMode::Content && Normalize;
  const char* at = p;
  const char* q = p + 1;
  // A reference name is looked for within 64 bytes after "&". It stops early at a byte that ends
  // names or at another "&". For example, "&a b;" is no reference, and its "&" stays as it is.
  const char* limit = end - q > 64 ? q + 64 : end;
  while (q < limit && *q != ';' && (cls(*q) & (kNameStop | kAmp)) == 0) ++q;
  if (q >= limit || *q != ';') return false;
  const std::string_view name(p + 1, static_cast<std::size_t>(q - p - 1));
  if (name.empty()) return false;
  p = q + 1;

  // Appends text produced by the reference, normalising its white space.
  auto emit = [&](std::string_view text) {
    for (char c : text) {
      if (isWs(c) && normalize) {
        pendingBlank = true;
        continue;
      }
      if (pendingBlank) {
        if (!out.empty()) out.push_back(' ');
        pendingBlank = false;
      }
      out.push_back(c);
    }
  };

  if (name[0] == '#') {
    std::string_view digits = name.substr(1);
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
      base = 16;
      digits.remove_prefix(1);
    }
    uint32_t value = 0;
    // At most 8 digits keep the value inside uint32_t: 99999999 in decimal, 0xFFFFFFFF in hex. For
    // example, "&#x41;" gives 65, "A".
    bool ok = !digits.empty() && digits.size() <= 8;
    for (char d : digits) {
      if (!ok) break;
      int v;
      if (d >= '0' && d <= '9') v = d - '0';
      else if (base == 16 && d >= 'a' && d <= 'f') v = d - 'a' + 10;
      else if (base == 16 && d >= 'A' && d <= 'F') v = d - 'A' + 10;
      else ok = false, v = 0;
      value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(v);
    }
    const auto reference = [&] { return "character reference \"&" + shown(name) + ";\""; };
    if (!ok) {
      noteDamage(at, reference() + " that is not a number");
      // For example, "&#xZZ;" gives a blank in text and an inverted question mark in an attribute
      // value. Verbatim runs never get here.
      emit(mode == TextMode::Content ? std::string_view(" ") : kInvertedQuestion);
      return true;
    }
    // Zero, surrogates and values past U+10FFFF cannot be encoded. A value XML merely disallows,
    // such as 1, is noted but still emitted.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      noteDamage(at, reference() + " that names no character");
      emit(kInvertedQuestion);
      return true;
    }
    if (!xmlAllows(value)) noteDamage(at, reference() + " to a character XML does not allow");
    std::string utf8;
    appendUtf8(utf8, value);
    // A character reference is taken as written in attribute values: a
    // referenced line break stays a line break.
    if (mode == TextMode::Attribute) {
      if (pendingBlank) pendingBlank = false;
      out.append(utf8);
    } else {
      emit(utf8);
    }
    return true;
  }
  // The comma operator emits the text and then returns true.
  if (name == "lt") return emit("<"), true;
  if (name == "gt") return emit(">"), true;
  if (name == "amp") return emit("&"), true;
  if (name == "apos") return emit("'"), true;
  if (name == "quot") return emit("\""), true;
  if (!fEntities.empty()) {
    const auto it = fEntities.find(std::string(name));
    // An entity whose value no longer fits in the remaining budget is not expanded. It falls
    // through to its bare name, so repeated or nested expansion stays bounded.
    if (it != fEntities.end() && it->second.size() <= fEntityBudget) {
      fEntityBudget -= it->second.size();
      emit(it->second);
      return true;
    }
  }
  // Unknown entity: its bare name, decoded like the text around it.
  std::string bare;
  // An unknown entity gives its name without "&" and ";". For example, "&foo;" gives "foo". The
  // name is decoded verbatim, so its bytes from 0x80 up are still converted and checked.
  decodeSlow(name.data(), name.data() + name.size(), TextMode::Verbatim, bare);
  emit(bare);
  return true;
}

}  // namespace catalog
