// Reading text files whose encoding is not declared: Windows-1252,
// ISO-8859-1, UTF-8 and UTF-16 (little or big endian), each with or without a
// byte-order mark, all end up as UTF-8 in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace catalog::sys {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Cp1252 };

// UTF-16 is recognised by its byte-order mark, or without one by a zero in
// every second byte of the first characters (text that starts with ASCII,
// such as XML). UTF-8 needs a mark or a valid UTF-8 body; everything else is
// Windows-1252 (a superset of the printable ISO-8859-1 characters).
TextEncoding detectTextEncoding(std::string_view bytes);

// Only the UTF-16 part of the detection: the byte order, or nullopt.
std::optional<TextEncoding> detectUtf16(std::string_view bytes);

// UTF-16 bytes (a byte-order mark is skipped) to UTF-8. Unpaired surrogates
// become U+FFFD; an odd last byte is dropped.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);

// The bytes as UTF-8 text, by the detection above; a byte-order mark is
// removed.
std::string decodeText(std::string_view bytes);

// Reads a file (resolved caselessly) and decodes it with decodeText.
std::optional<std::string> readTextFile(std::string_view path, std::string* error = nullptr);

}  // namespace catalog::sys
