#pragma once
// Number conversions of the PDF engine: the integer syntax of the engine's
// byte strings, the fast decimal reader used for PDF numbers, the writer of
// PDF numbers with a fixed number of decimals, and checked conversions from
// floating point to integers. None of them depends on the locale.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pdf {

// Integer syntax of StrToIntA, StrToIntDefA and StrToInt64DefA: leading
// blanks (byte 32) are skipped; an optional "+" or "-"; then decimal digits,
// or hexadecimal digits (either case) introduced by "$", "x", "X", "0x" or
// "0X". The digits must run to the end of the text. A decimal value must lie
// in the type's range; a hexadecimal value has at most 8 (16) digits and is
// taken as the bit pattern ("$FFFFFFFF" is -1).

// Raises EConvertError for invalid text.
int32_t StrToIntA(std::string_view S);
// Default for invalid text.
int32_t StrToIntDefA(std::string_view S, int32_t Default);
int64_t StrToInt64DefA(std::string_view S, int64_t Default);

// Decimal text, "-" for negative values.
std::string IntToStrA(int32_t Value);
std::string IntToStrA(int64_t Value);
// Upper-case hexadecimal of the 32-bit pattern, zero-padded to at least Digits.
std::string IntToHexA(int32_t Value, int Digits);
// Value >= 0: decimal text left-padded with "0" to Width (a longer text is kept
// whole). Value < 0: Width zeros.
std::string IntToZeroPaddedStr(int32_t Value, int Width);

// The engine's fast decimal reader: leading blanks are skipped, any run of
// "-" makes the result negative, then digits, an optional "." and fraction
// digits. It stops at the first byte that does not fit and never fails:
// "12abc" is 12, "abc" and "" are 0, a lone "-" is negative zero. No "+" and
// no exponent are understood.
double FastStrToFloat(std::string_view S);
void FastStrToFloatVar(std::string_view S, double& Value);

// A mantissa, an upper-case "E" and a decimal exponent: mantissa x 10^exponent.
// 0 when there is no "E"; the mantissa alone when the exponent is 0 or invalid.
double ExpStrToFloat(std::string_view S);

// Whether the trimmed S looks like a plain decimal number: only the bytes of
// "0123456789.-", at most one ".", and no "-" after the first position
// unless one stands first. The empty text is numeric.
bool IsNumericA(std::string_view S);

// The writer of PDF numbers: Value rounded (ties to even) to Decimals
// decimals, trailing zeros and a bare "." removed; 0 is "0" without a sign.
// Decimals <= 0 writes the rounded integer. Values too large for the
// fixed-point step are written from their exact decimal expansion instead,
// and values that are not finite are written as "0".
std::string PDFFloatToStr(double Value, int Decimals);

// General floating-point text (15 significant digits); its exact form matters
// nowhere, it only feeds digests.
std::string FloatToStrA(double Value);

// Picture formatting for the simple pictures the engine uses: "0" digits set
// the minimum number of integer digits, digits after "." the decimals ("#"
// decimals are dropped when zero). Halves round away from zero.
std::string FormatFloatA(std::string_view Format, double Value);

// Remainder of the 128-bit number Value (four 32-bit words, least
// significant first) divided by Divisor; 0 when Divisor is 0.
uint32_t Mod128(const uint32_t Value[4], uint32_t Divisor);

// Checked conversions. Each returns false (leaving Out unchanged) for a value
// that is not a number or lies outside the target range.
bool TryRoundToInt64(double Value, int64_t& Out);   // nearest, ties to even
bool TryTruncToInt32(double Value, int32_t& Out);   // towards zero
bool TryRoundToInt32(double Value, int32_t& Out);   // nearest, ties to even

}  // namespace pdf
