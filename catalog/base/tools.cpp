/*
 * Implements the helpers of tools.h with plain character work and no shared state. Colour texts
 * are read by reordering their hex pairs into blue-green-red order and folding them into one
 * number, and byte swaps convert between the colour layouts. XMLEscape runs a fixed sequence of
 * replaceAll passes whose order matters, while XMLEscapeAttribute maps each character once.
 * PipeListToText scans for "|" separators and treats "||" as a literal pipe.
 */
#include "catalog/base/tools.h"

#include "catalog/sys/text.h"

namespace catalog {

namespace {

// Gives the value 0 to 15 of one hexadecimal digit, or -1, which callers treat as "not hex".
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Works like substr, but a start past the end gives an empty view instead of throwing
// std::out_of_range.
std::string_view piece(std::string_view s, std::size_t pos, std::size_t len) {
  return pos < s.size() ? s.substr(pos, len) : std::string_view{};
}

// Delphi-style trim: every character up to the blank counts as white space.
std::string_view trimControls(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  // For example, " \ta\x01 " gives "a".
  return s.substr(b, e - b);
}

}  // namespace

TColor HtmlColorToColor(std::string_view text) {
  // A leading '#' is skipped and reading starts at the next character.
  const std::size_t start = !text.empty() && text[0] == '#' ? 1 : 0;
  // "$" followed by blue, green and red, read as one hexadecimal number.
  std::string digits;
  // The pairs are taken blue, then green, then red: "#FF8000" gives digits "0080FF", which is
  // 0x0080FF. Missing pairs drop out, so "#FFF" gives "" + "F" + "FF".
  digits.append(piece(text, start + 4, 2)).append(piece(text, start + 2, 2)).append(piece(text, start, 2));
  // Empty digits, as for "" or "#", mean no colour.
  if (digits.empty()) return clNone;
  TColor value = 0;
  for (char c : digits) {
    const int v = hexValue(c);
    if (v < 0) return clNone;
    // Shifts in one nibble per digit. There are never more than six digits, so the value stays
    // within 24 bits.
    value = value << 4 | static_cast<TColor>(v);
  }
  return value;
}

// For example, 0xAAFF8000 becomes 0x000080FF, with the top byte dropped.
TColor RGBToBGR(TColor c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }
TColor BGRToRGB(TColor c) { return RGBToBGR(c); }
// The mask comes first, so the result always lies in 0..0xFFFFFF.
TColor InvertColor(TColor c) { return 0xFFFFFF - (c & 0xFFFFFF); }

bool IsURL(std::string_view s) {
  if (s.empty()) return false;
  const std::string lower = sys::toLower(s);
  // rfind at position 0 tests only for a prefix.
  if (lower.rfind("ftp", 0) != 0 && lower.rfind("http", 0) != 0) return false;
  const std::size_t sep = lower.find("://");
  return sep != std::string::npos && sep >= 3;
}

bool IsGUID(std::string_view s) {
  // 38 characters are 2 braces, 32 hex digits and 4 dashes.
  if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    // Dashes at these positions split the 36 inner characters 8-4-4-4-12.
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? s[i] != '-' : hexValue(s[i]) < 0) return false;
  }
  return true;
}

std::string XMLEscape(std::string_view text, bool keepLineBreaks) {
  std::string s(text);
  sys::replaceAll(s, "&", "&amp;");
  // A "&amp;" in the input became "&amp;amp;" in the pass above and is turned back here, so an
  // existing entity is not doubled.
  sys::replaceAll(s, "&amp;amp;", "&amp;");
  sys::replaceAll(s, "\"", "&quot;");
  sys::replaceAll(s, "<", "&lt;");
  sys::replaceAll(s, ">", "&gt;");
  // LF is removed before CR is handled, so CR LF becomes a single "<br/>" or blank.
  sys::replaceAll(s, "\n", "");
  sys::replaceAll(s, "\r", keepLineBreaks ? "<br/>" : " ");
  sys::replaceAll(s, "\t", " ");
  // As the tests show, three blanks become two and four blanks become two.
  sys::replaceAll(s, "  ", " ");
  std::size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  s.resize(e);
  return s;
}

std::string XMLEscapeAttribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Unlike XMLEscape, no white space is changed and the '&' of an existing entity is escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string PipeListToText(std::string_view text) {
  // Text without any '|' is returned untouched and not trimmed.
  if (text.find('|') == std::string_view::npos) return std::string(text);
  std::string result;
  std::string_view rest = text;
  // Each round consumes either one plain separator or an escaped pipe together with the text up to
  // the next separator.
  for (std::size_t i; (i = rest.find('|')) != std::string_view::npos;) {
    if (i + 1 < rest.size() && rest[i + 1] == '|') {
      // An escaped "|": it stays in the line.
      const std::string_view head = trimControls(rest.substr(0, i + 1));
      rest = rest.substr(i + 2);
      const std::size_t j = rest.find('|');
      if (j != std::string_view::npos) {
        // The text after "||" is appended untrimmed up to the next separator, so "A||B|C" gives
        // "A|B; C".
        result.append(head).append(rest.substr(0, j)).append("; ");
        rest = rest.substr(j + 1);
      } else {
        result.append(head).append(rest);
        // With no further separator, the rest ends the line and the loop finishes.
        rest = {};
      }
    } else {
      // Only the text before a separator is trimmed, and the final line is appended as it is. So "
      // a |" gives "a; " and "Zahlen | Brüche" gives "Zahlen;  Brüche".
      result.append(trimControls(rest.substr(0, i))).append("; ");
      rest = rest.substr(i + 1);
    }
  }
  result.append(rest);
  return result;
}

}  // namespace catalog
