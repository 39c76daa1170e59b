#include "pdf/canvas/pdf_function.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdf {
namespace {

TPDFDoubleArray Eval(TPDFFunction& f, TPDFDoubleArray x) {
  TPDFDoubleArray y;
  f.RunFunction(x, y);
  return y;
}

std::unique_ptr<TPDFType0Function> Sampled(TPDFDoubleArray domain, TPDFDoubleArray range, TPDFDoubleArray size,
                                           int bps, std::vector<uint8_t> data, TPDFDoubleArray encode = {},
                                           TPDFDoubleArray decode = {}) {
  TPDFType0Function::TParams p;
  p.Domain = std::move(domain);
  p.Range = std::move(range);
  p.Size = std::move(size);
  p.BitsPerSample = bps;
  p.Encode = std::move(encode);
  p.Decode = std::move(decode);
  return TPDFType0Function::Create(p, data);
}

TEST(SampledFunction, OneInputInterpolatesAndClips) {
  auto f = Sampled({0, 1}, {0, 1}, {2}, 8, {0, 255});
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(Eval(*f, {0.5})[0], 0.5);
  EXPECT_DOUBLE_EQ(Eval(*f, {-3})[0], 0);
  EXPECT_DOUBLE_EQ(Eval(*f, {7})[0], 1);
  EXPECT_DOUBLE_EQ(Eval(*f, {NAN})[0], 0);
  EXPECT_EQ(f->Steps(), 2);
}

TEST(SampledFunction, UnpacksBitsMostSignificantFirst) {
  EXPECT_EQ(TPDFType0Function::UnpackSamples(std::vector<uint8_t>{0xA5}, 4, 2), (std::vector<double>{10, 5}));
  EXPECT_EQ(TPDFType0Function::UnpackSamples(std::vector<uint8_t>{0x80}, 1, 8),
            (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(TPDFType0Function::UnpackSamples(std::vector<uint8_t>{0xAB, 0xCD, 0xEF}, 12, 2),
            (std::vector<double>{0xABC, 0xDEF}));
  EXPECT_EQ(TPDFType0Function::UnpackSamples(std::vector<uint8_t>{0x12, 0x34, 0x56}, 24, 2),
            (std::vector<double>{0x123456, 0}));  // past the data: 0
  EXPECT_EQ(TPDFType0Function::UnpackSamples(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}, 32, 1),
            (std::vector<double>{4294967295.0}));
}

TEST(SampledFunction, ThirtyTwoBitMaximumDecodesToUpperEnd) {
  auto f = Sampled({0, 1}, {0, 1}, {1}, 32, {0xFF, 0xFF, 0xFF, 0xFF}, {}, {0.25, 0.75});
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(Eval(*f, {0})[0], 0.75);
}

TEST(SampledFunction, SampleIndexOfThreeInputs) {
  std::vector<uint8_t> data(60);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  auto f = Sampled({0, 1, 0, 1, 0, 1}, {0, 255}, {3, 4, 5}, 8, data, {}, {0, 255});
  ASSERT_TRUE(f);
  const int coords[] = {1, 2, 3};
  EXPECT_EQ(f->Sample(coords, 0), 43);
  // Without Encode the domain maps onto 0 .. Size - 1: (0.5, 2/3, 0.75) is (1, 2, 3).
  EXPECT_NEAR(Eval(*f, {0.5, 2.0 / 3, 0.75})[0], 43, 1e-9);
  // Between grid points: the mean of two neighbours along the first input.
  EXPECT_NEAR(Eval(*f, {0.25, 0, 0})[0], 0.5, 1e-9);
}

TEST(SampledFunction, TwoInputsBilinear) {
  // Corners 0, 10 / 20, 30 (first input varies fastest).
  auto f = Sampled({0, 1, 0, 1}, {0, 100}, {2, 2}, 8, {0, 10, 20, 30}, {}, {0, 255});
  ASSERT_TRUE(f);
  EXPECT_NEAR(Eval(*f, {0.5, 0.5})[0], 15, 1e-9);
  EXPECT_NEAR(Eval(*f, {1, 0})[0], 10, 1e-9);
}

TEST(SampledFunction, HostileParametersAreRefused) {
  EXPECT_FALSE(Sampled({0, 1}, {0, 1}, {2}, 0, {0, 1}));          // no BitsPerSample
  EXPECT_FALSE(Sampled({0, 1}, {0, 1}, {2}, 7, {0, 1}));          // not a sample width
  EXPECT_FALSE(Sampled({}, {0, 1}, {2}, 8, {0, 1}));              // no Domain
  EXPECT_FALSE(Sampled({0, 1}, {}, {2}, 8, {0, 1}));              // no Range
  EXPECT_FALSE(Sampled({0, 1, 0, 1}, {0, 1}, {2}, 8, {0, 1}));    // Size too short
  EXPECT_FALSE(Sampled({0, 1}, {0, 1}, {0}, 8, {0, 1}));          // Size 0
  EXPECT_FALSE(Sampled({0, 1}, {0, 1}, {2147483648.0}, 8, {}));   // too many samples
  EXPECT_FALSE(Sampled({0, 1, 0, 1}, {0, 1}, {65536, 65536}, 1, {}));
  TPDFDoubleArray domain17(34, 0), size17(17, 2);
  EXPECT_FALSE(Sampled(domain17, {0, 1}, size17, 8, {}));         // 2^17 corners
  // A large bit stream only unpacks the addressable samples.
  auto f = Sampled({0, 1}, {0, 1}, {2}, 1, std::vector<uint8_t>(1 << 20, 0xFF));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Samples().size(), 2u);
  // Data shorter than the table reads as 0.
  auto g = Sampled({0, 1}, {0, 1}, {3}, 8, {255});
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(Eval(*g, {1})[0], 0);
}

TEST(ExponentialFunction, NoClipping) {
  TPDFType2Function f({0, 1}, {}, {1, 0, 0}, {0, 0, 1}, 1);
  EXPECT_EQ(f.OutputValueCount(), 3);
  EXPECT_EQ(Eval(f, {0.25}), (TPDFDoubleArray{0.75, 0, 0.25}));
  EXPECT_EQ(Eval(f, {2}), (TPDFDoubleArray{-1, 0, 2}));
  TPDFType2Function defaults({0, 1}, {}, {}, {}, 2);
  EXPECT_EQ(Eval(defaults, {0.5}), (TPDFDoubleArray{0.25}));
  // C1 shorter than the outputs: the missing value reads as 0.
  TPDFType2Function shortC1({0, 1}, {}, {1, 1}, {0}, 1);
  EXPECT_EQ(Eval(shortC1, {0.5}), (TPDFDoubleArray{0.5, 0.5}));
  TPDFType2Function root({0, 1}, {}, {0}, {1}, 0.5);
  TPDFDoubleArray y;
  EXPECT_THROW(root.RunFunction(std::vector<double>{-1}, y), EPDFArithmeticError);
}

std::unique_ptr<TPDFType3Function> Stitch(TPDFDoubleArray domain) {
  std::vector<std::unique_ptr<TPDFFunction>> subs;
  subs.push_back(std::make_unique<TPDFType2Function>(TPDFDoubleArray{0, 1}, TPDFDoubleArray{},
                                                     TPDFDoubleArray{0}, TPDFDoubleArray{1}, 1));
  subs.push_back(std::make_unique<TPDFType2Function>(TPDFDoubleArray{0, 1}, TPDFDoubleArray{},
                                                     TPDFDoubleArray{10}, TPDFDoubleArray{11}, 1));
  return std::make_unique<TPDFType3Function>(std::move(domain), TPDFDoubleArray{}, TPDFDoubleArray{0.5},
                                             TPDFDoubleArray{0, 1, 0, 1}, std::move(subs));
}

TEST(StitchingFunction, SubdomainsAndEncoding) {
  auto f = Stitch({0, 1});
  EXPECT_EQ(f->Steps(), 6);
  EXPECT_EQ(Eval(*f, {0.5}), (TPDFDoubleArray{1.0}));    // first function at 1.0
  EXPECT_EQ(Eval(*f, {0.75}), (TPDFDoubleArray{10.5}));  // second at 0.5
  EXPECT_EQ(Eval(*f, {0}), (TPDFDoubleArray{0.0}));
  TPDFDoubleArray y = {42};
  f->RunFunction(std::vector<double>{1.5}, y);  // beyond 1.0: untouched
  EXPECT_EQ(y, (TPDFDoubleArray{42}));
  // The last subdomain ends at the domain's end, not at 1.
  auto wide = Stitch({0, 2});
  wide->RunFunction(std::vector<double>{1.5}, y);
  EXPECT_EQ(y, (TPDFDoubleArray{10 + 1.0 / 1.5}));
  y = {42};
  wide->RunFunction(std::vector<double>{2.5}, y);
  EXPECT_EQ(y, (TPDFDoubleArray{42}));
}

TEST(StitchingFunction, MissingSubFunctionLeavesOutputs) {
  std::vector<std::unique_ptr<TPDFFunction>> subs;
  subs.push_back(nullptr);
  subs.push_back(std::make_unique<TPDFType2Function>(TPDFDoubleArray{0, 1}, TPDFDoubleArray{},
                                                      TPDFDoubleArray{0}, TPDFDoubleArray{1}, 1));
  // Encode too short for the second function: 0 1.
  TPDFType3Function f({0, 1}, {}, {0.5}, {0, 1}, std::move(subs));
  EXPECT_EQ(f.Steps(), 4);
  TPDFDoubleArray y = {7};
  f.RunFunction(std::vector<double>{0.25}, y);
  EXPECT_EQ(y, (TPDFDoubleArray{7}));
  f.RunFunction(std::vector<double>{0.75}, y);
  EXPECT_EQ(y, (TPDFDoubleArray{0.5}));
}

}  // namespace
}  // namespace pdf
