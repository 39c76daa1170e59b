#include "pdf/core/base/pdf_number_text.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "pdf/core/base/pdf_errors.h"
#include "pdf/core/base/pdf_text_helpers.h"

namespace pdf {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the engine's integer syntax for a 32-bit (Bits 32) or 64-bit value.
bool TryParseInteger(std::string_view S, int Bits, int64_t& Out) {
  size_t i = 0;
  const size_t n = S.size();
  while (i < n && S[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (S[i] == '+' || S[i] == '-')) {
    negative = S[i] == '-';
    ++i;
  }
  if (i >= n) return false;
  bool hex = false;
  if (S[i] == '$' || S[i] == 'x' || S[i] == 'X') {
    hex = true;
    ++i;
  } else if (S[i] == '0' && i + 1 < n && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  if (hex) {
    const size_t digits = n - i;
    if (digits > static_cast<size_t>(Bits / 4)) return false;
    uint64_t pattern = 0;
    for (; i < n; ++i) {
      const int d = HexDigitValue(S[i]);
      if (d < 0) return false;
      pattern = (pattern << 4) | static_cast<uint64_t>(d);
    }
    if (negative) pattern = ~pattern + 1;  // two's complement negation
    Out = Bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(pattern)))
                     : static_cast<int64_t>(pattern);
    return true;
  }
  const uint64_t limit = Bits == 32 ? (negative ? 2147483648ULL : 2147483647ULL)
                                    : (negative ? 9223372036854775808ULL : 9223372036854775807ULL);
  uint64_t value = 0;
  for (; i < n; ++i) {
    if (S[i] < '0' || S[i] > '9') return false;
    const auto d = static_cast<uint64_t>(S[i] - '0');
    if (value > (limit - d) / 10) return false;
    value = value * 10 + d;
  }
  Out = negative ? static_cast<int64_t>(~value + 1) : static_cast<int64_t>(value);
  return true;
}

// 10^n as long double; exact for the table range.
long double PowerOfTen(int64_t n) {
  static const long double kTable[] = {
      1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
      1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
      1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  if (n >= 0 && n < static_cast<int64_t>(std::size(kTable))) return kTable[n];
  return std::pow(10.0L, static_cast<long double>(n));
}

// Removes trailing zeros after a ".", then the "." when it is last.
void StripFraction(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

std::string UnsignedText(uint64_t value) {
  char buffer[24];
  const int len = std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
  return std::string(buffer, static_cast<size_t>(len));
}

}  // namespace

int32_t StrToIntA(std::string_view S) {
  int64_t value = 0;
  if (!TryParseInteger(S, 32, value)) {
    throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
  }
  return static_cast<int32_t>(value);
}

int32_t StrToIntDefA(std::string_view S, int32_t Default) {
  int64_t value = 0;
  return TryParseInteger(S, 32, value) ? static_cast<int32_t>(value) : Default;
}

int64_t StrToInt64DefA(std::string_view S, int64_t Default) {
  int64_t value = 0;
  return TryParseInteger(S, 64, value) ? value : Default;
}

std::string IntToStrA(int32_t Value) { return IntToStrA(static_cast<int64_t>(Value)); }

std::string IntToStrA(int64_t Value) {
  const uint64_t magnitude = Value < 0 ? ~static_cast<uint64_t>(Value) + 1 : static_cast<uint64_t>(Value);
  return Value < 0 ? "-" + UnsignedText(magnitude) : UnsignedText(magnitude);
}

std::string IntToHexA(int32_t Value, int Digits) {
  static const char kHex[] = "0123456789ABCDEF";
  auto pattern = static_cast<uint32_t>(Value);
  std::string text;
  do {
    text.insert(text.begin(), kHex[pattern & 15]);
    pattern >>= 4;
  } while (pattern != 0);
  if (Digits > static_cast<int>(text.size())) text.insert(0, static_cast<size_t>(Digits) - text.size(), '0');
  return text;
}

std::string IntToZeroPaddedStr(int32_t Value, int Width) {
  if (Value < 0) return std::string(Width > 0 ? static_cast<size_t>(Width) : 0, '0');
  std::string text = IntToStrA(Value);
  if (Width > static_cast<int>(text.size())) text.insert(0, static_cast<size_t>(Width) - text.size(), '0');
  return text;
}

double FastStrToFloat(std::string_view S) {
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  bool negative = false;
  while (i < n && S[i] == '-') {
    negative = true;
    ++i;
  }
  double value = 0.0;
  while (i < n && S[i] >= '0' && S[i] <= '9') {
    value = value * 10.0 + (S[i] - '0');
    ++i;
  }
  if (i < n && S[i] == '.') {
    ++i;
    double fraction = 0.0;
    int64_t count = 0;
    // Beyond 308 digits the whole number f would overflow a double; the
    // further digits cannot change the result and are skipped.
    while (i < n && S[i] >= '0' && S[i] <= '9') {
      if (count < 308) {
        fraction = fraction * 10.0 + (S[i] - '0');
        ++count;
      }
      ++i;
    }
    if (count > 0) {
      value = static_cast<double>(static_cast<long double>(value) +
                                  static_cast<long double>(fraction) / PowerOfTen(count));
    }
  }
  return negative ? -value : value;
}

void FastStrToFloatVar(std::string_view S, double& Value) { Value = FastStrToFloat(S); }

double ExpStrToFloat(std::string_view S) {
  const size_t p = S.find('E');
  if (p == std::string_view::npos) return 0.0;
  const double mantissa = FastStrToFloat(S.substr(0, p));
  const int64_t exponent = StrToInt64DefA(S.substr(p + 1), 0);
  if (exponent == 0 || mantissa == 0.0) return mantissa;
  return static_cast<double>(static_cast<long double>(mantissa) * PowerOfTen(exponent));
}

bool IsNumericA(std::string_view S) {
  const std::string text = TrimA(S);
  const int64_t minus = PosA("-", text);
  if (minus >= 2) return false;
  bool seenPoint = false;
  for (const char c : text) {
    if (c == '.') {
      if (seenPoint) return false;
      seenPoint = true;
    } else if (c != '-' && (c < '0' || c > '9')) {
      return false;
    }
  }
  return true;
}

std::string PDFFloatToStr(double Value, int Decimals) {
  if (!std::isfinite(Value)) return "0";
  if (Decimals <= 0) {
    int64_t rounded = 0;
    if (TryRoundToInt64(Value, rounded)) return IntToStrA(rounded);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::nearbyint(Value));
    return buffer;
  }
  const long double scaled = static_cast<long double>(Value) * PowerOfTen(Decimals);
  const long double roundedScaled = std::nearbyint(scaled);
  if (roundedScaled > -9223372036854775808.0L && roundedScaled < 9223372036854775808.0L) {
    const auto r = static_cast<int64_t>(roundedScaled);
    if (r == 0) return "0";
    const uint64_t magnitude = r < 0 ? ~static_cast<uint64_t>(r) + 1 : static_cast<uint64_t>(r);
    std::string digits = UnsignedText(magnitude);
    if (digits.size() < static_cast<size_t>(Decimals) + 1) {
      digits.insert(0, static_cast<size_t>(Decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<size_t>(Decimals), 1, '.');
    StripFraction(digits);
    return r < 0 ? "-" + digits : digits;
  }
  // Too large for the fixed-point step: the exact decimal expansion.
  std::string text(400, '\0');
  const int len = std::snprintf(text.data(), text.size(), "%.*f", Decimals > 40 ? 40 : Decimals, Value);
  text.resize(len > 0 ? std::min(static_cast<size_t>(len), text.size() - 1) : 0);
  StripFraction(text);
  if (text == "-0") text = "0";
  return text;
}

std::string FloatToStrA(double Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", Value);
  return buffer;
}

std::string FormatFloatA(std::string_view Format, double Value) {
  int minInteger = 0;
  int minDecimals = 0;
  int maxDecimals = 0;
  bool inFraction = false;
  for (const char c : Format) {
    if (c == '.') {
      inFraction = true;
    } else if (c == '0') {
      if (inFraction) {
        ++minDecimals;
        ++maxDecimals;
      } else {
        ++minInteger;
      }
    } else if (c == '#' && inFraction) {
      ++maxDecimals;
    }
  }
  if (!std::isfinite(Value)) return "0";
  const bool negative = Value < 0;
  const long double scaled = std::floor(std::fabs(static_cast<long double>(Value)) * PowerOfTen(maxDecimals) + 0.5L);
  std::string digits;
  if (scaled < 1.8e19L) {
    digits = UnsignedText(static_cast<uint64_t>(scaled));
  } else {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0Lf", scaled);
    digits = buffer;
  }
  if (digits.size() < static_cast<size_t>(maxDecimals) + 1) {
    digits.insert(0, static_cast<size_t>(maxDecimals) + 1 - digits.size(), '0');
  }
  std::string integerPart = digits.substr(0, digits.size() - static_cast<size_t>(maxDecimals));
  std::string fractionPart = digits.substr(digits.size() - static_cast<size_t>(maxDecimals));
  while (static_cast<int>(fractionPart.size()) > minDecimals && fractionPart.back() == '0') fractionPart.pop_back();
  while (integerPart.size() > 1 && integerPart.front() == '0' &&
         static_cast<int>(integerPart.size()) > minInteger) {
    integerPart.erase(0, 1);
  }
  if (static_cast<int>(integerPart.size()) < minInteger) {
    integerPart.insert(0, static_cast<size_t>(minInteger) - integerPart.size(), '0');
  }
  if (minInteger == 0 && integerPart == "0" && !fractionPart.empty()) integerPart.clear();
  std::string text = integerPart;
  if (!fractionPart.empty()) text += "." + fractionPart;
  if (text.empty()) text = "0";
  const bool allZero = text.find_first_not_of("0.") == std::string::npos;
  return negative && !allZero ? "-" + text : text;
}

uint32_t Mod128(const uint32_t Value[4], uint32_t Divisor) {
  if (Divisor == 0) return 0;
  uint64_t r = 0;
  for (int i = 3; i >= 0; --i) r = ((r << 32) | Value[i]) % Divisor;
  return static_cast<uint32_t>(r);
}

bool TryRoundToInt64(double Value, int64_t& Out) {
  if (!std::isfinite(Value)) return false;
  const double r = std::nearbyint(Value);
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
  Out = static_cast<int64_t>(r);
  return true;
}

bool TryTruncToInt32(double Value, int32_t& Out) {
  if (!std::isfinite(Value)) return false;
  const double t = std::trunc(Value);
  if (t < -2147483648.0 || t > 2147483647.0) return false;
  Out = static_cast<int32_t>(t);
  return true;
}

bool TryRoundToInt32(double Value, int32_t& Out) {
  if (!std::isfinite(Value)) return false;
  const double r = std::nearbyint(Value);
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  Out = static_cast<int32_t>(r);
  return true;
}

}  // namespace pdf
