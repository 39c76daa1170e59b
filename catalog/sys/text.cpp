/*
 * Converts between Windows-1252 bytes and UTF-8, maps letter case, and compares, trims and parses
 * text, dates and clock seconds. nextCodePoint is the shared reader: it decodes one UTF-8 sequence
 * or, when that fails, takes one byte as Windows-1252, so case mapping, comparison, repair and
 * conversion accept any bytes. compareTitleCaseless builds three key levels per string with
 * titleKeys and compares them in turn.
 */
#include "catalog/sys/text.h"

#include <array>
#include <cstdio>
#include <limits>
#include <vector>

namespace catalog::sys {

namespace {

// Windows-1252 0x80..0x9F; the undefined positions hold the C1 control.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Only 0x80..0x9F needs the table; every other byte is returned as the code point of the same
// number.
char32_t cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
  return byte;
}

// ASCII and 0xA0..0xFF map straight back; other code points are searched in the 32-entry table,
// and nullopt means no byte exists for them.
std::optional<unsigned char> unicodeToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// For U+00E9: 0xC0 | (0xE9 >> 6) gives 0xC3 and 0x80 | (0xE9 & 0x3F) gives 0xA9. Surrogates and
// values above 0x10FFFF are written as U+FFFD so the output stays valid UTF-8.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    appendUtf8(out, 0xFFFD);
  }
}

// pos moves only on success, so a caller can fall back to reading the same byte another way. Lead
// bytes C0, C1, F5..FF and stray continuation bytes end in the else branch.
std::optional<char32_t> decodeUtf8At(std::string_view text, std::size_t& pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (pos >= n) return std::nullopt;
  const unsigned char b0 = s[pos];
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (n - pos < len) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char b = s[pos + i];
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: E0 80 80 builds 0, below 0x800. For E2 82 AC, cp goes 0x2, 0x82,
  // 0x20AC.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += len;
  return cp;
}

// Requires pos < text.size(). Never fails: a byte that starts no valid sequence is consumed alone
// as Windows-1252, so each call advances pos by at least one.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
  if (auto cp = decodeUtf8At(text, pos)) return *cp;
  return cp1252ToUnicode(static_cast<unsigned char>(text[pos++]));
}

bool isValidUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (!decodeUtf8At(text, pos)) return false;
  }
  return true;
}

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// Each character with no Windows-1252 byte becomes one replacement char, whatever its UTF-8
// length.
std::string utf8ToCp1252(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = nextCodePoint(text, pos);
    const auto b = unicodeToCp1252(cp);
    out.push_back(b ? static_cast<char>(*b) : replacement);
  }
  return out;
}

// An empty from would match at every position, so it is a no-op. Matches are taken left to right
// without overlap: "aaa" with "aa" to "b" gives "ba". pos stays 0 only when nothing matched, and s
// is then left untouched.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(s, pos, hit - pos).append(to);
  }
  if (pos == 0) return;
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

// Valid input is copied as is; otherwise a lone byte 0xE9 becomes U+00E9, written as C3 A9, while
// the valid sequences around it are kept.
std::string toValidUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t pos = 0;
  while (pos < text.size()) appendUtf8(out, nextCodePoint(text, pos));
  return out;
}

std::string xmlCharactersOnly(std::string_view text) {
  const std::string valid = toValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto c = static_cast<unsigned char>(valid[i]);
    // valid is valid UTF-8, so bytes below 0x20 can only be ASCII controls, never part of a longer
    // sequence; tab, CR and LF stay.
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') continue;
    // In valid UTF-8, EF BF BE and EF BF BF are U+FFFE and U+FFFF.
    if (c == 0xEF && valid.compare(i, 3, "\xEF\xBF\xBE") == 0) {
      i += 2;
      continue;
    }
    if (c == 0xEF && valid.compare(i, 3, "\xEF\xBF\xBF") == 0) {
      i += 2;
      continue;
    }
    out.push_back(valid[i]);
  }
  return out;
}

// Covers ASCII, Latin-1, Latin Extended-A, U+1E9E and the basic Greek and Cyrillic capitals; all
// other code points come back unchanged. 0xD7 and 0x3A2 are left out of their ranges.
char32_t toLowerCp(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  if (cp >= 0x100 && cp <= 0x17F) {
    if (cp == 0x130) return 'i';
    if (cp == 0x178) return 0xFF;
    // In these ranges capitals sit on even code points, so setting bit 0 gives the small letter:
    // 0x100 becomes 0x101. In the next ranges capitals are odd: 0x139 becomes 0x13A.
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp | 1;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp + 1 : cp;
    return cp;
  }
  if (cp == 0x1E9E) return 0xDF;
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 32;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
  return cp;
}

// Not the exact inverse of toLowerCp: 0xDF and 0x3C2 have no capital here, and 0x131 becomes ASCII
// 'I'.
char32_t toUpperCp(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
  if (cp == 0xFF) return 0x178;
  if (cp >= 0x100 && cp <= 0x17F) {
    if (cp == 0x131) return 'I';
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return (cp & 1) ? cp - 1 : cp;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp : cp - 1;
    return cp;
  }
  if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) return cp - 32;
  if (cp >= 0x430 && cp <= 0x44F) return cp - 32;
  if (cp >= 0x450 && cp <= 0x45F) return cp - 80;
  return cp;
}

namespace {

// ASCII bytes are mapped in place, as both maps keep ASCII inside ASCII; other code points are
// re-encoded, so bytes that are not valid UTF-8 come out as the UTF-8 of their Windows-1252
// reading.
template <typename Map>
std::string mapCase(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(map(c)));
      ++pos;
      continue;
    }
    appendUtf8(out, map(nextCodePoint(text, pos)));
  }
  return out;
}

}  // namespace

std::string toLower(std::string_view text) { return mapCase(text, toLowerCp); }
std::string toUpper(std::string_view text) { return mapCase(text, toUpperCp); }

// Compares lowered code points, not bytes; when one string is a prefix of the other the shorter
// sorts first, so "abc" against "ABCD" gives -1.
int compareCaseless(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = toLowerCp(nextCodePoint(a, i));
    const char32_t cb = toLowerCp(nextCodePoint(b, j));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool equalsCaseless(std::string_view a, std::string_view b) { return compareCaseless(a, b) == 0; }

namespace {

// Base letters of U+0100..U+017F after lower-casing; '*' stands for "ij" and
// '#' for "oe".
constexpr std::string_view kLatinExtABase =
    "aaaaaaccccccccdd"
    "ddeeeeeeeeeegggg"
    "gggghhhhiiiiiiii"
    "ii**jjkkklllllll"
    "lllnnnnnnnnnoooo"
    "oo##rrrrrrssssss"
    "ssttttttuuuuuuuu"
    "uuuuwwyyyzzzzzzs";

// Base letters of U+00E0..U+00FF; '*' stands for "ae".
constexpr std::string_view kLatin1Base = "aaaaaa*ceeeeiiiidnooooo/ouuuuyty";
static_assert(kLatinExtABase.size() == 128 && kLatin1Base.size() == 32);
// Accent classes of U+00E0..U+00FF: grave 1, acute 2, circumflex 3, tilde 4,
// diaeresis 5, ring 6, cedilla 7, stroke 8, other 9.
constexpr std::array<uint8_t, 32> kLatin1Accent = {1, 2, 3, 4, 5, 6, 0, 7, 1, 2, 3, 5, 1, 2, 3, 5,
                                                   9, 4, 1, 2, 3, 4, 5, 0, 8, 1, 2, 3, 5, 2, 9, 5};

// A later level matters only when all earlier ones are equal; secondary holds one entry per
// primary entry.
struct TitleKeys {
  std::vector<uint32_t> primary;    // class << 24 | value
  std::vector<uint16_t> secondary;  // accent per primary element
  std::vector<uint32_t> ignored;    // position << 21 | code point of ignored characters
};

bool isIgnoredInTitle(char32_t cp) { return cp == '-' || cp == '\'' || cp == 0x2019 || cp == 0xAD; }

// Within Latin-1 only the three listed signs below 0xC0 count, and 0xD7 and 0xF7 do not; above
// 0xFF everything counts except the two listed ranges.
bool isLetterCp(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  if (cp < 0xC0) return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
  if (cp <= 0xFF) return cp != 0xD7 && cp != 0xF7;
  if (cp >= 0x2000 && cp <= 0x2BFF) return false;
  if (cp >= 0x3000 && cp <= 0x303F) return false;
  return true;
}

// The class in the top byte outranks the value, so non-letters (0) sort before digits (1) before
// letters (2); value keeps its low 24 bits, enough for any code point.
void addPrimary(TitleKeys& k, uint32_t cls, char32_t value, uint16_t accent) {
  k.primary.push_back((cls << 24) | static_cast<uint32_t>(value & 0xFFFFFF));
  k.secondary.push_back(accent);
}

// index counts every code point from 1, ignored ones included, and is stored only for them. "coop"
// and "co-op" tie on the other levels; the first has no ignored entries, so it sorts first.
TitleKeys titleKeys(std::string_view text) {
  TitleKeys k;
  std::size_t pos = 0;
  uint32_t index = 0;
  while (pos < text.size()) {
    const char32_t cp = toLowerCp(nextCodePoint(text, pos));
    ++index;
    if (isIgnoredInTitle(cp)) {
      k.ignored.push_back((index << 21) | static_cast<uint32_t>(cp));
      continue;
    }
    if (cp >= '0' && cp <= '9') {
      addPrimary(k, 1, cp, 0);
    } else if (!isLetterCp(cp)) {
      addPrimary(k, 0, cp, 0);
    } else if (cp == 0xDF) {
      // ß becomes two s, the second with accent 10: "strasse" and "straße" tie on primary, and
      // "strasse" sorts first on secondary.
      addPrimary(k, 2, 's', 0);
      addPrimary(k, 2, 's', 10);
    } else if (cp >= 0xE0 && cp <= 0xFF) {
      const char base = kLatin1Base[cp - 0xE0];
      const uint16_t accent = kLatin1Accent[cp - 0xE0];
      if (base == '*') {
        addPrimary(k, 2, 'a', 11);
        addPrimary(k, 2, 'e', 11);
      } else {
        addPrimary(k, 2, static_cast<unsigned char>(base), accent);
      }
    } else if (cp >= 0x100 && cp <= 0x17F) {
      const char base = kLatinExtABase[cp - 0x100];
      // Each Extended-A letter gets its own accent, 20 plus its offset, so U+0101 gives 21.
      const auto accent = static_cast<uint16_t>(20 + (cp - 0x100));
      if (base == '*') {
        addPrimary(k, 2, 'i', accent);
        addPrimary(k, 2, 'j', accent);
      } else if (base == '#') {
        addPrimary(k, 2, 'o', accent);
        addPrimary(k, 2, 'e', accent);
      } else {
        addPrimary(k, 2, static_cast<unsigned char>(base), accent);
      }
    } else {
      addPrimary(k, 2, cp, 0);
    }
  }
  return k;
}

template <typename T>
int compareSeq(const std::vector<T>& a, const std::vector<T>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

int compareTitleCaseless(std::string_view a, std::string_view b) {
  const TitleKeys ka = titleKeys(a);
  const TitleKeys kb = titleKeys(b);
  if (int r = compareSeq(ka.primary, kb.primary)) return r;
  if (int r = compareSeq(ka.secondary, kb.secondary)) return r;
  return compareSeq(ka.ignored, kb.ignored);
}

std::string_view trimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Blanks may lead and one sign may follow; any other character, trailing blanks included, gives
// nullopt, as do an empty string and a lone sign.
std::optional<int64_t> parseWholeNumber64(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return std::nullopt;
  // Accumulate as a negative value so that INT64_MIN fits.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Keeps value * 10 - digit at or above INT64_MIN, using division that truncates toward zero:
    // with value -922337203685477580, digit 8 passes and reaches INT64_MIN, digit 9 fails.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // "9223372036854775808" reaches INT64_MIN here but has no positive counterpart, so it fails.
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<int32_t> parseWholeNumber(std::string_view text) {
  const auto v = parseWholeNumber64(text);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*v);
}

// Gives "DD.MM.YYYY hh:mm:ss"; fields are printed as stored, with no range check or normalization.
std::string formatGermanDateTime(const std::tm& tm) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

namespace {

bool readDigits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
  if (pos + count > text.size()) return false;
  out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// A year divisible by 100 is leap only when also divisible by 400, so 1900 gives 28 for February.
// month must be 1..12 since it indexes kDays; the caller tests the month first.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Accepts exactly "DD.MM.YYYY" (time 00:00:00) or "DD.MM.YYYY hh:mm:ss"; signs, blanks and single
// digits fail in readDigits. tm_isdst -1 leaves daylight saving for mktime to find.
std::optional<std::tm> parseGermanDateTime(std::string_view text) {
  int day, month, year, hour = 0, minute = 0, second = 0;
  if (text.size() != 10 && text.size() != 19) return std::nullopt;
  if (!readDigits(text, 0, 2, day) || text[2] != '.' || !readDigits(text, 3, 2, month) ||
      text[5] != '.' || !readDigits(text, 6, 4, year)) {
    return std::nullopt;
  }
  if (text.size() == 19) {
    if (text[10] != ' ' || !readDigits(text, 11, 2, hour) || text[13] != ':' ||
        !readDigits(text, 14, 2, minute) || text[16] != ':' || !readDigits(text, 17, 2, second)) {
      return std::nullopt;
    }
  }
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_mday = day;
  tm.tm_mon = month - 1;
  tm.tm_year = year - 1900;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return tm;
}

// timegm reads the local fields as if they were UTC, so the result is utc plus the local offset at
// that instant: at UTC+1 it is utc + 3600. localClockToTm turns such seconds back into those
// wall-clock fields.
int64_t localClockSeconds(std::time_t utc) {
  std::tm local{};
  localtime_r(&utc, &local);
  return static_cast<int64_t>(timegm(&local));
}

int64_t localClockSecondsNow() { return localClockSeconds(std::time(nullptr)); }

std::tm localClockToTm(int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

}  // namespace catalog::sys
