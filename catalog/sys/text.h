// Text helpers of the catalog: every text in memory is UTF-8 in a std::string.
//
// Contracts:
//  - Decoding never fails: bytes that are not valid UTF-8 are taken one by one
//    as Windows-1252 characters, so a single-byte file without a declaration
//    still reads sensibly.
//  - Case mapping is simple and 1:1 per code point (no "ß" -> "SS"), so byte
//    positions of a match in the folded text stay meaningful for the callers
//    that only compare.
//  - Nothing here depends on the process locale.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace catalog::sys {

// The Unicode value of a Windows-1252 byte. The five bytes that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of
// the same value, as the Windows conversion functions do.
char32_t cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or nullopt when it has none.
std::optional<unsigned char> unicodeToCp1252(char32_t cp);

// Appends the UTF-8 form of cp (a surrogate or a value above U+10FFFF is
// appended as U+FFFD).
void appendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at text[pos]. On success returns the code point
// and advances pos past it; on an invalid, overlong or truncated sequence
// returns nullopt and leaves pos unchanged.
std::optional<char32_t> decodeUtf8At(std::string_view text, std::size_t& pos);

// Decodes the next code point, taking an invalid byte as Windows-1252. pos
// must be below text.size(); it always advances.
char32_t nextCodePoint(std::string_view text, std::size_t& pos);

// True when text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Converts Windows-1252 (or ISO-8859-1, which Windows reads the same way)
// bytes to UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);

// Converts text to Windows-1252 bytes; characters it cannot hold become
// replacement (by default the inverted question mark 0xBF).
std::string utf8ToCp1252(std::string_view text, char replacement = '\xBF');

// Converts text that is valid UTF-8 as it is, else byte runs that are not
// valid UTF-8 as Windows-1252. The result is always valid UTF-8.
std::string toValidUtf8(std::string_view text);

// Text as an XML 1.0 document can carry it: toValidUtf8 of text without the
// characters XML does not allow anywhere (control characters other than tab,
// CR and LF, U+FFFE, U+FFFF), which are left out. The writers of the files
// the program reads back put their texts through it.
std::string xmlCharactersOnly(std::string_view text);

// Replaces every occurrence of from in s, left to right, by to; the text put
// in is not searched again. An empty from changes nothing.
void replaceAll(std::string& s, std::string_view from, std::string_view to);

// Simple case mapping over the letters of Latin-1, Latin Extended-A, Greek
// and Cyrillic; other code points are returned unchanged.
char32_t toLowerCp(char32_t cp);
char32_t toUpperCp(char32_t cp);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);

// Code-point comparison after simple lower-casing: <0, 0 or >0.
int compareCaseless(std::string_view a, std::string_view b);
bool equalsCaseless(std::string_view a, std::string_view b);

// The order of titles in German, without regard to case: letters compare by
// their base letter first (ä as a, ß as ss, æ as ae), hyphens and apostrophes
// are ignored at that level, punctuation sorts before digits and digits before
// letters; titles equal so far are ordered by their accents, then by where
// ignored hyphens and apostrophes stand. Returns <0, 0 or >0; 0 only for
// titles that differ at most in case.
int compareTitleCaseless(std::string_view a, std::string_view b);

// A whole number in decimal: leading blanks (space, tab, CR, LF), an optional
// sign, at least one digit, nothing after; the value must fit 32 bits.
std::optional<int32_t> parseWholeNumber(std::string_view text);
// The same with a 64-bit range.
std::optional<int64_t> parseWholeNumber64(std::string_view text);

// Trims blanks, tabs, CRs and LFs at both ends.
std::string_view trimBlanks(std::string_view text);

// Broken-down local time as "dd.mm.yyyy HH:MM:SS" and back. The parser
// accepts exactly that form (the time part may be missing) and checks ranges.
std::string formatGermanDateTime(const std::tm& tm);
std::optional<std::tm> parseGermanDateTime(std::string_view text);

// Seconds since 1970-01-01 00:00 of the local clock (the wall-clock reading,
// without time-zone conversion), and the way back to a broken-down time.
int64_t localClockSeconds(std::time_t utc);
int64_t localClockSecondsNow();
std::tm localClockToTm(int64_t seconds);

}  // namespace catalog::sys
