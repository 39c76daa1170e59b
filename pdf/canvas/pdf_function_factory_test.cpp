#include <gtest/gtest.h>

#include <string>

#include "pdf/canvas/pdf_function.h"
#include "pdf/canvas/pdf_ps_calculator.h"
#include "pdf/canvas/pdf_test_objects.h"

namespace pdf {
namespace {

using testing_objects::ObjectBook;

TPDFDoubleArray Eval(TPDFFunction& f, TPDFDoubleArray x) {
  TPDFDoubleArray y;
  f.RunFunction(x, y);
  return y;
}

TEST(FunctionFactory, KindsFromDictionariesAndStreams) {
  ObjectBook book;
  auto f2 = TPDFFunction::FunctionFactory(book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>"), nullptr);
  ASSERT_TRUE(f2);
  EXPECT_EQ(f2->FunctionType(), 2);
  EXPECT_EQ(Eval(*f2, {0.25}), (TPDFDoubleArray{0.75, 0, 0.25}));

  TPDFStream* s0 = book.Stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
                               std::string("\x00\xFF", 2));
  auto f0 = TPDFFunction::FunctionFactory(s0, nullptr);
  ASSERT_TRUE(f0);
  EXPECT_DOUBLE_EQ(Eval(*f0, {0.5})[0], 0.5);

  TPDFStream* s4 = book.Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "\n{ 1 exch sub }");
  auto f4 = TPDFFunction::FunctionFactory(s4, nullptr);
  ASSERT_TRUE(f4);
  EXPECT_DOUBLE_EQ(Eval(*f4, {0.25})[0], 0.75);

  // Filtered stream data is decoded first.
  TPDFStream* hex = book.Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Filter /ASCIIHexDecode >>",
                                "7b203220646976207d>");  // { 2 div }
  auto fh = TPDFFunction::FunctionFactory(hex, nullptr);
  ASSERT_TRUE(fh);
  EXPECT_DOUBLE_EQ(Eval(*fh, {0.5})[0], 0.25);
}

TEST(FunctionFactory, RefusedSources) {
  ObjectBook book;
  for (const char* text : {"<< /FunctionType 5 /Domain [0 1] >>", "<< /Domain [0 1] >>", "<< /FunctionType /Two >>",
                           "[ /FunctionType 2 ]", "null",
                           // Type 0 and 4 need a stream.
                           "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
                           "<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(TPDFFunction::FunctionFactory(book.Parse(text), nullptr));
  }
  EXPECT_FALSE(TPDFFunction::FunctionFactory(nullptr, nullptr));
  // A sampled function whose table would be billions of samples.
  TPDFStream* big = book.Stream("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [65536 65536] /BitsPerSample 1 >>",
                                std::string(1000, '\xFF'));
  EXPECT_FALSE(TPDFFunction::FunctionFactory(big, nullptr));
}

TEST(FunctionFactory, StitchingWithReferencesAndSteps) {
  ObjectBook book;
  book.Define(5, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"));
  book.Define(6, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [11] /N 1 >>"));
  TPDFObject* stitch = book.Define(
      7, book.Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [5 0 R 6 0 R] >>"));
  auto f = TPDFFunction::FunctionFactory(book.Parse("7 0 R"), nullptr);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Steps(), 6);
  EXPECT_EQ(Eval(*f, {0.75}), (TPDFDoubleArray{10.5}));
  // The same through a resolver callback that the caller supplies.
  int calls = 0;
  TPDFFindObjectEvent find = [&](TPDFIndRef* ref) -> TPDFObject* {
    ++calls;
    return book.objects.count(ref->ObjNum) ? book.objects[ref->ObjNum] : nullptr;
  };
  auto g = TPDFFunction::FunctionFactory(stitch, find);
  ASSERT_TRUE(g);
  EXPECT_EQ(calls, 2);
}

TEST(FunctionFactory, SelfReferringStitchingEnds) {
  ObjectBook book;
  book.Define(9, book.Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Functions [9 0 R 9 0 R] >>"));
  auto f = TPDFFunction::FunctionFactory(book.Parse("9 0 R"), nullptr);
  ASSERT_TRUE(f);  // the innermost level has nil sub-functions
  TPDFDoubleArray y = {3};
  f->RunFunction(std::vector<double>{0.25}, y);
  EXPECT_EQ(y, (TPDFDoubleArray{3}));
}

}  // namespace
}  // namespace pdf
