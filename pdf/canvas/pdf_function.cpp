/*
 * Evaluates PDF functions of types 0, 2 and 3 on top of a base that derives the input and output
 * counts from the number of Domain and Range pairs. Type 0 objects come only from Create, which
 * checks the inputs, outputs, Size and BitsPerSample before the private constructor precomputes
 * the Encode, Decode and stride tables that RunFunction indexes without further checks. Type 2
 * computes a power curve between C0 and C1. Type 3 picks the first subdomain that holds the input,
 * re-encodes the input, and passes it to that sub-function through the scratch vector FInput,
 * which is shared across calls.
 */
#include "pdf/canvas/pdf_function.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pdf {

namespace {

// Used where an array may be shorter than the count a loop runs to; the fallback stands in for
// each missing entry.
double At(const TPDFDoubleArray& a, size_t i, double fallback) { return i < a.size() ? a[i] : fallback; }

}  // namespace

// ---- Base

TPDFFunction::TPDFFunction(int Type, TPDFDoubleArray Domain, TPDFDoubleArray Range)
    : FFunctionType(Type), FDomain(std::move(Domain)), FRange(std::move(Range)) {
  // Integer division ignores an odd trailing number, so a Domain of three numbers gives one input.
  FInputValueCount = static_cast<int>(FDomain.size() / 2);
  FOutputValueCount = static_cast<int>(FRange.size() / 2);
}

// Lower bound first, then upper, so with inverted bounds the upper wins: ClipTo(5, 3, 1) gives 1,
// and ClipTo(NaN, 0, 1) gives 0 because NaN > 0 is false.
double TPDFFunction::ClipTo(double x, double lo, double hi) {
  double r = x > lo ? x : lo;
  if (r >= hi) r = hi;
  return r;
}

void TPDFFunction::ClipToRange(TPDFDoubleArray& Y) const {
  // Stops at the shorter of Y and the number of Range pairs; outputs beyond the last pair keep
  // their value.
  for (size_t k = 0; k < Y.size() && 2 * k + 1 < FRange.size(); ++k) Y[k] = ClipTo(Y[k], FRange[2 * k], FRange[2 * k + 1]);
}

// ---- Type 0

std::vector<double> TPDFType0Function::UnpackSamples(std::span<const uint8_t> Data, int BitsPerSample, size_t Count) {
  // Pre-filled with zero so that samples past the end of the data read as 0.
  std::vector<double> out(Count, 0.0);
  const size_t bps = static_cast<size_t>(BitsPerSample);
  // At 8 bits each byte is one sample, so the bit gathering below is skipped.
  if (bps == 8) {
    for (size_t i = 0; i < Count && i < Data.size(); ++i) out[i] = Data[i];
    return out;
  }
  for (size_t i = 0; i < Count; ++i) {
    uint64_t bit = static_cast<uint64_t>(i) * bps;
    if (bit / 8 >= Data.size()) break;  // the rest stays 0
    uint64_t v = 0;
    // Gathers bps bits most significant first, each pass taking at most what is left in the
    // current byte. Example at 12 bits, sample 1: bit 12 takes the low nibble of byte 1 and then
    // all of byte 2, giving (nibble << 8) | byte2.
    for (size_t b = 0; b < bps;) {
      size_t byte = static_cast<size_t>(bit / 8);
      unsigned offset = static_cast<unsigned>(bit % 8);
      unsigned take = 8 - offset;
      if (take > bps - b) take = static_cast<unsigned>(bps - b);
      unsigned bits = 0;
      // take is at most 8, so the shift and the mask never exceed one byte.
      if (byte < Data.size()) bits = (Data[byte] >> (8 - offset - take)) & ((1u << take) - 1);
      v = (v << take) | bits;
      b += take;
      bit += take;
    }
    out[i] = static_cast<double>(v);
  }
  return out;
}

std::unique_ptr<TPDFType0Function> TPDFType0Function::Create(const TParams& Params, std::span<const uint8_t> Data) {
  const size_t m = Params.Domain.size() / 2;
  const size_t n = Params.Range.size() / 2;
  // m and n are the counts of Domain and Range pairs; a function with no inputs or no outputs
  // cannot be evaluated.
  if (m < 1 || m > static_cast<size_t>(kMaxInputs) || n < 1 || n > static_cast<size_t>(kMaxOutputs)) return nullptr;
  switch (Params.BitsPerSample) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32: break;
    default: return nullptr;
  }
  if (Params.Size.size() < m) return nullptr;
  std::vector<int> size(m);
  size_t total = n;
  for (size_t i = 0; i < m; ++i) {
    double s = std::nearbyint(Params.Size[i]);
    // Size is rounded to the nearest integer; the negated test also refuses NaN.
    if (!(s >= 1) || s > static_cast<double>(kMaxSamples)) return nullptr;
    size[i] = static_cast<int>(s);
    total *= static_cast<size_t>(size[i]);
    // Checked after every factor, so the running total of n times the product of the Sizes stops
    // at the first size that exceeds the limit. Example: n 3 with Size [2 2] gives 12 samples.
    if (total > kMaxSamples) return nullptr;
  }
  // Plain new, because the constructor is private and std::make_unique could not call it.
  std::unique_ptr<TPDFType0Function> f(new TPDFType0Function(Params, std::move(size)));
  f->FSamples = UnpackSamples(Data, Params.BitsPerSample, total);
  return f;
}

TPDFType0Function::TPDFType0Function(const TParams& Params, std::vector<int> Size)
    : TPDFFunction(0, Params.Domain, Params.Range),
      FSize(std::move(Size)),
      FBitsPerSample(Params.BitsPerSample),
      FMaxSample(std::ldexp(1.0, Params.BitsPerSample) - 1) {
  const size_t m = FSize.size(), n = static_cast<size_t>(FOutputValueCount);
  // Steps is the sample count along the first input, kept within int.
  FSteps = Params.Size.empty() ? 2 : static_cast<int>(std::nearbyint(std::min(Params.Size[0], 1e9)));
  // Encode: the whole array when given, else 0 .. Size[i] - 1; a pair that
  // is missing from a short array takes the default too.
  FEncode.resize(2 * m);
  for (size_t i = 0; i < m; ++i) {
    bool given = !Params.Encode.empty() && 2 * i + 1 < Params.Encode.size();
    FEncode[2 * i] = given ? Params.Encode[2 * i] : 0.0;
    FEncode[2 * i + 1] = given ? Params.Encode[2 * i + 1] : FSize[i] - 1.0;
  }
  FDecode.resize(2 * n);
  for (size_t k = 0; k < n; ++k) {
    bool given = 2 * k + 1 < Params.Decode.size();
    // A missing Decode pair falls back to the matching Range pair.
    FDecode[2 * k] = given ? Params.Decode[2 * k] : FRange[2 * k];
    FDecode[2 * k + 1] = given ? Params.Decode[2 * k + 1] : FRange[2 * k + 1];
  }
  // The output index varies fastest, then input 0, then input 1, and so on. Example: n 3 and Size
  // [4 5] give strides 3 and 12, so sample (i0, i1, k) sits at k + 3*i0 + 12*i1.
  FStrides.resize(m);
  size_t stride = n;
  for (size_t j = 0; j < m; ++j) {
    FStrides[j] = stride;
    stride *= static_cast<size_t>(FSize[j]);
  }
}

double TPDFType0Function::Sample(std::span<const int> Coords, int k) const {
  size_t index = static_cast<size_t>(k);
  for (size_t j = 0; j < Coords.size() && j < FStrides.size(); ++j) index += static_cast<size_t>(Coords[j]) * FStrides[j];
  // An index past the table reads as 0 instead of failing.
  return index < FSamples.size() ? FSamples[index] : 0.0;
}

void TPDFType0Function::RunFunction(std::span<const double> X, TPDFDoubleArray& Y) {
  const size_t m = FSize.size(), n = static_cast<size_t>(FOutputValueCount);
  // Fixed-size arrays are enough because Create refused any m above kMaxInputs.
  size_t lo[kMaxInputs], hi[kMaxInputs];
  double w[kMaxInputs];
  for (size_t i = 0; i < m; ++i) {
    const double d0 = FDomain[2 * i], d1 = FDomain[2 * i + 1];
    const double x = ClipTo(i < X.size() ? X[i] : 0.0, d0, d1);
    // Maps x from the domain onto the Encode span; a zero-width domain takes the Encode start.
    // Example: Domain [0 1], Encode [0 3] and x 0.5 give e 1.5, so lo is 1, hi is 2 and w is 0.5.
    double e = d1 == d0 ? FEncode[2 * i] : FEncode[2 * i] + (FEncode[2 * i + 1] - FEncode[2 * i]) * (x - d0) / (d1 - d0);
    const double top = FSize[i] - 1.0;
    if (!(e > 0)) e = 0;  // NaN too
    // Keeps e on the sample grid 0..Size-1, so lo and hi index real samples.
    if (e >= top) e = top;
    const double f = std::floor(e);
    // lo and hi are stored already multiplied by the stride, so a corner's index is k plus their
    // sum.
    lo[i] = static_cast<size_t>(f) * FStrides[i];
    hi[i] = static_cast<size_t>(std::ceil(e)) * FStrides[i];
    w[i] = e - f;
  }
  Y.resize(n);
  const double* s = FSamples.data();
  for (size_t k = 0; k < n; ++k) {
    double v;
    // One and two inputs are interpolated directly; larger m falls through to the general corner
    // sum.
    if (m == 1) {
      const double a = s[k + lo[0]], b = s[k + hi[0]];
      v = a + (b - a) * w[0];
    } else if (m == 2) {
      const double p = s[k + lo[0] + lo[1]] + (s[k + hi[0] + lo[1]] - s[k + lo[0] + lo[1]]) * w[0];
      const double q = s[k + lo[0] + hi[1]] + (s[k + hi[0] + hi[1]] - s[k + lo[0] + hi[1]]) * w[0];
      v = p + (q - p) * w[1];
    } else {
      // Multilinear over the 2^m corners: each corner's sample weighted by
      // the product of w (hi side) or 1 - w (lo side) per input.
      v = 0;
      const size_t corners = size_t{1} << m;
      for (size_t c = 0; c < corners; ++c) {
        double weight = 1;
        size_t index = k;
        // The loop ends early once the weight is 0, for example when an input lies exactly on a
        // grid point; that corner is then skipped, so its partly built index is never read.
        for (size_t j = 0; j < m && weight != 0; ++j) {
          if (c & (size_t{1} << j)) {
            weight *= w[j];
            index += hi[j];
          } else {
            weight *= 1 - w[j];
            index += lo[j];
          }
        }
        if (weight != 0) v += weight * s[index];
      }
    }
    const double d0 = FDecode[2 * k], d1 = FDecode[2 * k + 1];
    // Decode maps a raw value in 0..FMaxSample onto d0..d1. Example: 8-bit v 128 with Decode [0 1]
    // gives about 0.502, which is then clipped to the output's Range.
    const double y = FMaxSample == 0 ? d0 : d0 + (d1 - d0) * v / FMaxSample;
    Y[k] = ClipTo(y, FRange[2 * k], FRange[2 * k + 1]);
  }
}

// ---- Type 2

TPDFType2Function::TPDFType2Function(TPDFDoubleArray Domain, TPDFDoubleArray Range, TPDFDoubleArray C0,
                                     TPDFDoubleArray C1, double N)
    : TPDFFunction(2, std::move(Domain), std::move(Range)), FC0(std::move(C0)), FC1(std::move(C1)), FN(N) {
  if (FC0.empty()) FC0 = {0.0};
  if (FC1.empty()) FC1 = {1.0};
  // Without a Range, the output count is the number of C0 values, capped at kMaxOutputs.
  if (FOutputValueCount == 0) FOutputValueCount = static_cast<int>(std::min<size_t>(FC0.size(), kMaxOutputs));
}

void TPDFType2Function::RunFunction(std::span<const double> X, TPDFDoubleArray& Y) {
  const double x = X.empty() ? 0.0 : X[0];
  // pow of a negative base with a fractional exponent has no real result, so the error is thrown
  // for callers to catch. Example: x -1 with N 0.5.
  if (x < 0 && FN != std::floor(FN)) throw EPDFArithmeticError("Invalid floating point operation");
  const double p = std::pow(x, FN);
  const size_t n = static_cast<size_t>(FOutputValueCount);
  Y.resize(n);
  for (size_t j = 0; j < n; ++j) {
    const double c0 = At(FC0, j, 0.0), c1 = At(FC1, j, 0.0);
    // Example: C0 [1], C1 [0], N 1 and x 0.25 give 1 + 0.25 * (0 - 1) = 0.75.
    Y[j] = c0 + p * (c1 - c0);
  }
}

// ---- Type 3

TPDFType3Function::TPDFType3Function(TPDFDoubleArray Domain, TPDFDoubleArray Range, TPDFDoubleArray Bounds,
                                     TPDFDoubleArray Encode, std::vector<std::unique_ptr<TPDFFunction>> Functions)
    : TPDFFunction(3, std::move(Domain), std::move(Range)),
      FBounds(std::move(Bounds)),
      FEncode(std::move(Encode)),
      FFunctions(std::move(Functions)) {
  // k subdomains: the given bounds (a missing one is the domain's end), then
  // the domain's end itself.
  const double end = FDomain.size() >= 2 ? FDomain[1] : 1.0;
  const size_t k = FFunctions.size();
  // Example: three functions, Bounds [0.3] and Domain [0 1] give [0.3 1], then [0.3 1 1] after the
  // final end is added.
  FBounds.resize(k > 0 ? k - 1 : 0, end);
  FBounds.push_back(end);
  if (FEncode.empty()) FEncode = {0.0, 1.0};
  FSteps = 2;
  // The sum of the sub-functions' Steps is capped at 2^30, so a large tree cannot overflow int.
  for (const auto& f : FFunctions)
    if (f) FSteps = static_cast<int>(std::min<int64_t>(int64_t{FSteps} + f->Steps(), 1 << 30));
}

void TPDFType3Function::RunFunction(std::span<const double> X, TPDFDoubleArray& Y) {
  // With no input or no domain pair, Y is left untouched.
  if (X.empty() || FDomain.size() < 2) return;
  double x = X[0];
  double low = FDomain[0];
  for (size_t i = 0; i < FFunctions.size(); ++i) {
    const double high = At(FBounds, i, 1.0);
    // Both ends are inclusive and the first match wins, so an x exactly on a bound goes to the
    // lower subdomain. An x below Domain[0] matches nothing, and Y keeps its value.
    if (low <= x && x <= high) {
      TPDFFunction* f = FFunctions[i].get();
      if (!f) return;
      x = ClipTo(x, FDomain[0], FDomain[1]);
      const bool pair = 2 * i + 1 < FEncode.size();
      const double e0 = pair ? FEncode[2 * i] : 0.0, e1 = pair ? FEncode[2 * i + 1] : 1.0;
      // A copy of the whole input, so any further inputs pass through unchanged and only the first
      // is re-encoded.
      FInput.assign(X.begin(), X.end());
      // Example: subdomain 0.3..1 with Encode [0 1] and x 0.65 gives (0.65 - 0.3) / 0.7 = 0.5.
      FInput[0] = high == low ? e0 : e0 + (e1 - e0) * (x - low) / (high - low);
      f->RunFunction(FInput, Y);
      return;
    }
    low = high;
  }
}

}  // namespace pdf
