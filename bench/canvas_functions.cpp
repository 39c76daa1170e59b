// canvas_functions: evaluations per second of a sampled (type 0) function
// with two inputs and three outputs (a 33 x 33 table of 8-bit samples, the
// shape of a typical colour lookup) and of a calculator (type 4) program
// with a conditional, the shape of a typical tint transform.
//
//   canvas_functions [MILLIONS]    (default 2: evaluations per function)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pdf/canvas/pdf_function.h"
#include "pdf/canvas/pdf_ps_calculator.h"

namespace {

double Measure(const char* name, pdf::TPDFFunction& f, long count) {
  std::vector<double> x(static_cast<size_t>(f.InputValueCount()));
  pdf::TPDFDoubleArray y;
  double sink = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i % 1000) / 999.0;
    for (size_t k = 0; k < x.size(); ++k) x[k] = k % 2 ? 1 - t : t;
    f.RunFunction(x, y);
    sink += y[0];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-34s %10.2f M evaluations/s  (%ld in %.3f s, checksum %.3f)\n", name, count / seconds / 1e6, count,
              seconds, sink);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const long millions = argc > 1 ? std::max(1L, std::atol(argv[1])) : 2;
  const long count = millions * 1000000L;

  pdf::TPDFType0Function::TParams p;
  p.Domain = {0, 1, 0, 1};
  p.Range = {0, 1, 0, 1, 0, 1};
  p.Size = {33, 33};
  p.BitsPerSample = 8;
  std::vector<uint8_t> data(33 * 33 * 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  auto sampled = pdf::TPDFType0Function::Create(p, data);
  if (!sampled) return 1;
  Measure("type 0, 2 inputs, 3 outputs", *sampled, count);

  pdf::TPDFType4Function calc({0, 1}, {0, 1, 0, 1, 0, 1, 0, 1},
                              "{ dup 0.5 gt { 0.5 sub 2 mul dup 0 exch 0 } { 2 mul 0 exch dup 0 } ifelse }");
  Measure("type 4, 1 input, 4 outputs", calc, count);
  return 0;
}
