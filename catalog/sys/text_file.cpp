/*
 * Turns the raw bytes of a file into UTF-8 text. detectTextEncoding picks an encoding from a
 * byte-order mark, a pattern of zero bytes or UTF-8 validity, and decodeText passes the bytes to
 * toValidUtf8, utf16ToUtf8 or cp1252ToUtf8 by that choice. UTF-16 is tried before the validity
 * check because ASCII in UTF-16 is also valid UTF-8, with NULs between the letters. readTextFile
 * reads the whole file and puts it through decodeText.
 */
#include "catalog/sys/text_file.h"

#include <algorithm>

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"

namespace catalog::sys {

std::optional<TextEncoding> detectUtf16(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  if (b0 == 0xFF && b1 == 0xFE) return TextEncoding::Utf16LE;
  if (b0 == 0xFE && b1 == 0xFF) return TextEncoding::Utf16BE;
  // Without a mark: the first characters are ASCII (non-zero low byte, zero
  // high byte) in one of the two orders.
  const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 4);
  // Each of the first four pairs must fit the pattern, e.g. "<\0a\0" keeps le true and turns be
  // false. Both can never stay true, since the first pair's low byte can't be both zero and
  // non-zero.
  bool le = pairs > 0, be = pairs > 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const char lo = bytes[2 * i], hi = bytes[2 * i + 1];
    le = le && lo != 0 && hi == 0;
    be = be && lo == 0 && hi != 0;
  }
  if (le) return TextEncoding::Utf16LE;
  if (be) return TextEncoding::Utf16BE;
  return std::nullopt;
}

TextEncoding detectTextEncoding(std::string_view bytes) {
  // The UTF-8 mark alone decides; the body after it is still repaired by toValidUtf8 in
  // decodeText.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return TextEncoding::Utf8Bom;
  if (auto utf16 = detectUtf16(bytes)) return *utf16;
  return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  // Joins the two bytes at position at into one code unit in the chosen byte order.
  auto unit = [&](std::size_t at) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  // Only a mark in the requested order is skipped; a mark in the other order reads as U+FFFE and
  // is kept.
  if (bytes.size() >= 2 && unit(0) == 0xFEFF) i = 2;
  // Runs while two bytes remain, so an odd last byte is dropped.
  while (i + 1 < bytes.size()) {
    const char16_t u = unit(i);
    i += 2;
    // A high surrogate pairs with the next unit only if that unit is a low surrogate. Example:
    // 0xD801 with 0xDC37 gives 0x10000 + (1 << 10) + 0x37 = 0x10437.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
      const char16_t low = unit(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 2;
        appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    // Any surrogate left here is unpaired and becomes U+FFFD; the unit after an unpaired high is
    // not consumed, so it decodes on its own.
    appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

std::string decodeText(std::string_view bytes) {
  switch (detectTextEncoding(bytes)) {
    case TextEncoding::Utf8Bom: return toValidUtf8(bytes.substr(3));
    case TextEncoding::Utf16LE: return utf16ToUtf8(bytes, false);
    case TextEncoding::Utf16BE: return utf16ToUtf8(bytes, true);
    // Detection has already found the bytes valid, so they are copied unchanged.
    case TextEncoding::Utf8: return std::string(bytes);
    case TextEncoding::Cp1252: break;
  }
  return cp1252ToUtf8(bytes);
}

std::optional<std::string> readTextFile(std::string_view path, std::string* error) {
  auto bytes = readWholeFile(path, error);
  if (!bytes) return std::nullopt;
  return decodeText(*bytes);
}

}  // namespace catalog::sys
