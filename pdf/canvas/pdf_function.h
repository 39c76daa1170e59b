// PDF functions: m input numbers to n output numbers. The family
// TPDFFunction has the sampled (type 0), exponential (type 2), stitching
// (type 3) and PostScript calculator (type 4, pdf_ps_calculator.h) kinds.
//
// Each kind can be built from its parameters (tests, benchmarks) or read
// from a PDF function dictionary or stream by FunctionFactory
// (pdf_function_factory.h). Every constructor takes the parameters as they
// were read and guards them: arrays shorter than the counts need read as the
// defaults named below, and sizes that cannot be evaluated, or would need
// unbounded memory, are refused by the kind's Create (nullptr).
//
// A function object is built once and evaluated many times. Evaluation of a
// type 4 function uses an operand stack kept in the object, so one object
// must not be evaluated by two threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/core/objects/pdf_objects.h"

namespace pdf {

using TPDFDoubleArray = std::vector<double>;

// An evaluation that has no numeric result: division by zero, the square
// root of a negative number, the logarithm of a number not above 0, a
// calculator operand stack that overflows, an integer operand out of range.
// Users of functions (colour spaces, shadings) catch it and take their
// fall-back colour.
class EPDFArithmeticError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPDFFunction {
 public:
  // Limits of what a function from a file may ask for. A function tree read
  // by FunctionFactory also shares one budget: at most kMaxTreeFunctions
  // functions, kMaxSamples samples in all, stitching nested at most
  // kMaxTreeDepth levels (a function that contains itself ends there).
  static constexpr int kMaxTreeFunctions = 256;
  static constexpr int kMaxTreeDepth = 8;
  static constexpr int kMaxInputs = 16;          // inputs of a sampled function (2^m corners)
  static constexpr int kMaxOutputs = 32;         // outputs of any function
  static constexpr size_t kMaxSamples = 1u << 21;  // unpacked samples of a sampled function

  // The function of a dictionary or stream (its dictionary, and its decoded
  // data for types 0 and 4): FunctionType 0, 2, 3 or 4. References are
  // resolved through OnFindObject when set, else through TPDFIndRef::Obj.
  // nullptr for anything else, an unknown type, or a function that cannot be
  // evaluated or exceeds the limits; the caller owns the result.
  static std::unique_ptr<TPDFFunction> FunctionFactory(TPDFObject* Source, const TPDFFindObjectEvent& OnFindObject);

  virtual ~TPDFFunction() = default;
  TPDFFunction(const TPDFFunction&) = delete;
  TPDFFunction& operator=(const TPDFFunction&) = delete;

  // Evaluates the inputs X (at least InputValueCount values; missing ones
  // read as 0) into Y. Types 0, 2 and 4 set the length of Y; type 3 leaves Y
  // as it was when its input lies in no subdomain. May throw
  // EPDFArithmeticError.
  virtual void RunFunction(std::span<const double> X, TPDFDoubleArray& Y) = 0;

  int InputValueCount() const { return FInputValueCount; }
  int OutputValueCount() const { return FOutputValueCount; }
  // Number of colour stops a shading takes from this function.
  int Steps() const { return FSteps; }
  int FunctionType() const { return FFunctionType; }
  const TPDFDoubleArray& Domain() const { return FDomain; }
  const TPDFDoubleArray& Range() const { return FRange; }

 protected:
  // m = Domain.size() / 2, n = Range.size() / 2.
  TPDFFunction(int Type, TPDFDoubleArray Domain, TPDFDoubleArray Range);

  // x clipped to [lo, hi] the way the engine clips to a Domain or Range:
  // a value not above lo (NaN included) becomes lo, then one not below hi becomes hi.
  static double ClipTo(double x, double lo, double hi);
  // Clips Y[k] to Range[2k]..Range[2k+1] for every output that has a range.
  void ClipToRange(TPDFDoubleArray& Y) const;

  int FFunctionType;
  TPDFDoubleArray FDomain;
  TPDFDoubleArray FRange;
  int FInputValueCount = 0;
  int FOutputValueCount = 0;
  int FSteps = 2;
};

// Sampled function: multilinear interpolation in a table of samples of
// BitsPerSample bits (1, 2, 4, 8, 12, 16, 24 or 32), packed most significant
// bit first. Only the Size[0] x ... x Size[m-1] x n addressable samples are
// unpacked; data shorter than that reads as 0 beyond its end. Interpolation
// is linear whatever the Order.
class TPDFType0Function final : public TPDFFunction {
 public:
  struct TParams {
    TPDFDoubleArray Domain, Range, Size, Encode, Decode;
    int BitsPerSample = 0;
  };
  // nullptr when the function cannot be evaluated: no input, more than
  // kMaxInputs inputs, no output or more than kMaxOutputs, a Size entry
  // missing or below 1, an unknown BitsPerSample, or more than kMaxSamples samples.
  // Encode defaults to 0, Size[i] - 1 per input; Decode to the Range.
  static std::unique_ptr<TPDFType0Function> Create(const TParams& Params, std::span<const uint8_t> Data);

  void RunFunction(std::span<const double> X, TPDFDoubleArray& Y) override;

  // The raw sample value of output k at integer coordinates (tests).
  double Sample(std::span<const int> Coords, int k) const;
  const std::vector<double>& Samples() const { return FSamples; }

  // Raw samples of the packed data: count values of bps bits each.
  static std::vector<double> UnpackSamples(std::span<const uint8_t> Data, int BitsPerSample, size_t Count);

 private:
  TPDFType0Function(const TParams& Params, std::vector<int> Size);

  std::vector<int> FSize;
  std::vector<size_t> FStrides;  // per input, in samples
  int FBitsPerSample;
  double FMaxSample;
  TPDFDoubleArray FEncode, FDecode;
  std::vector<double> FSamples;
};

// Exponential function: Y[j] = C0[j] + x^N (C1[j] - C0[j]) on the first
// input, neither input nor outputs clipped. C0 defaults to [0], C1 to [1],
// N to 1; without a Range, n is the number of C0 values. A missing C0 or C1
// value reads as 0. A negative input with a non-integral N throws
// EPDFArithmeticError.
class TPDFType2Function final : public TPDFFunction {
 public:
  TPDFType2Function(TPDFDoubleArray Domain, TPDFDoubleArray Range, TPDFDoubleArray C0, TPDFDoubleArray C1,
                    double N);
  void RunFunction(std::span<const double> X, TPDFDoubleArray& Y) override;
  double N() const { return FN; }

 private:
  TPDFDoubleArray FC0, FC1;
  double FN;
};

// Stitching function: k sub-functions over the subdomains Domain[0],
// Bounds[0], ..., Bounds[k-2], Domain[1] (a missing bound reads as
// Domain[1]), each end inclusive, the first match winning. The input is encoded by
// Encode[2i], Encode[2i+1] (default 0 1, also for missing pairs) into the
// sub-function's domain. A sub-function that could not be built (nullptr)
// leaves Y as it was, as does an input outside every subdomain.
// Steps is 2 plus the Steps of every sub-function that exists.
class TPDFType3Function final : public TPDFFunction {
 public:
  TPDFType3Function(TPDFDoubleArray Domain, TPDFDoubleArray Range, TPDFDoubleArray Bounds,
                    TPDFDoubleArray Encode, std::vector<std::unique_ptr<TPDFFunction>> Functions);
  void RunFunction(std::span<const double> X, TPDFDoubleArray& Y) override;

  size_t FunctionCount() const { return FFunctions.size(); }
  const TPDFDoubleArray& Bounds() const { return FBounds; }

 private:
  TPDFDoubleArray FBounds;  // k upper ends, the last one Domain[1]
  TPDFDoubleArray FEncode;
  std::vector<std::unique_ptr<TPDFFunction>> FFunctions;
  TPDFDoubleArray FInput;  // scratch copy of X
};

}  // namespace pdf
