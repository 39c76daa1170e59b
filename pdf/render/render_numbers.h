#pragma once
// Saturating conversions of PDF numbers to integers for the page renderer:
// values from hostile files may be huge, infinite or not a number, and none
// of them may reach a plain integer conversion.

#include <cmath>
#include <cstdint>

namespace pdf {

// Nearest integer, halves to the even neighbour; NaN gives 0 and values
// beyond the 32-bit range the nearest limit.
inline int32_t SaturatingRound(double Value) {
  if (std::isnan(Value)) return 0;
  const double r = std::nearbyint(Value);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Truncation toward zero with the same limits.
inline int32_t SaturatingTrunc(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483647.0) return INT32_MAX;
  if (Value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

// A finite value, or Fallback.
inline double FiniteOr(double Value, double Fallback) { return std::isfinite(Value) ? Value : Fallback; }

}  // namespace pdf
