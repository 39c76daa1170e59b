// Fuzz target: compiles arbitrary bytes as a calculator program and runs it
// on a few inputs with one to four inputs and outputs. Arithmetic errors are
// the expected outcome of many programs; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/canvas/pdf_ps_calculator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pdf;
  if (size == 0) return 0;
  // The first byte chooses the shape of the function.
  const int m = 1 + (data[0] & 3), n = 1 + ((data[0] >> 2) & 3);
  std::string_view program(reinterpret_cast<const char*>(data) + 1, size - 1);
  TPDFDoubleArray domain, range;
  for (int i = 0; i < m; ++i) domain.insert(domain.end(), {0.0, 1.0});
  for (int i = 0; i < n; ++i) range.insert(range.end(), {0.0, 1.0});
  TPDFType4Function f(domain, range, program);
  TPDFDoubleArray x(static_cast<size_t>(m)), y;
  for (double v : {0.0, 0.25, 0.5, 1.0, -7.5}) {
    for (double& xi : x) xi = v;
    try {
      f.RunFunction(x, y);
    } catch (const EPDFArithmeticError&) {
    }
  }
  return 0;
}
