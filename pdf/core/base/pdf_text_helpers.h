#pragma once
// Byte-string helpers of the PDF engine.
//
// The engine keeps PDF data, names and tokens as byte strings (std::string:
// counted, any byte value including NUL). Positions taken and returned by
// these helpers are 1-based, as their callers count them, and every helper
// clamps its arguments to the string: none reads outside it. Slicing of byte
// strings anywhere in the engine should go through CopyA rather than raw
// index arithmetic.

#include <cstdint>
#include <string>
#include <string_view>

namespace pdf {

// 1-based position of the first occurrence of SubStr in S; 0 when absent or
// when either string is empty.
int64_t PosA(std::string_view SubStr, std::string_view S);

// S without its leading and trailing bytes of value 32 or less.
std::string TrimA(std::string_view S);

// Up to Count bytes of S from the 1-based position Index. An Index below 1
// counts as 1; an Index past the end or a Count <= 0 gives the empty string.
std::string CopyA(std::string_view S, int64_t Index, int64_t Count);

// Byte-exact prefix and suffix tests; an empty Prefix/Suffix matches.
bool StartsWithA(std::string_view S, std::string_view Prefix);
bool EndsWithA(std::string_view S, std::string_view Suffix);

// The ASCII letters a-z become A-Z; every other byte is kept.
std::string UpperCaseA(std::string_view S);

// Flags of StringReplaceA. They are accepted for the callers' sake and not
// consulted: every occurrence is always replaced, byte-exact.
enum TReplaceFlags : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };

// Every occurrence of OldPattern in S, left to right, replaced by NewPattern.
// The search resumes after the inserted bytes, so a NewPattern containing
// OldPattern cannot loop. An empty OldPattern changes nothing.
std::string StringReplaceA(std::string_view S, std::string_view OldPattern,
                           std::string_view NewPattern, unsigned Flags = rfReplaceAll);

// One UTF-16 unit per byte, of the same value (no code page involved).
std::u16string WidenAnsiString(std::string_view S);

// When S starts with the two marker units 0xE7xx 0xF8yy, the low bytes yy and
// xx form a length L (yy is the high byte) and the result is the L units after
// the marker (fewer when the string ends first). Any other S is returned
// unchanged. The marker lets a caller pass a byte-exact length inside a
// UTF-16 string.
std::u16string StripWideLengthMarker(std::u16string_view S);

}  // namespace pdf
