#include "pdf/core/base/pdf_number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pdf/core/base/pdf_errors.h"

namespace pdf {
namespace {

TEST(NumberTextTest, IntegerSyntax) {
  struct Case {
    const char* text;
    bool valid32;
    int32_t value32;
  } cases[] = {
      {"0", true, 0},
      {"  42", true, 42},
      {"+7", true, 7},
      {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$FFFFFFFF", true, -1},
      {"$ff", true, 255},
      {"x1A", true, 26},
      {"X1a", true, 26},
      {"0x10", true, 16},
      {"0X10", true, 16},
      {"-$10", true, -16},
      {"$123456789", false, 0},  // nine hex digits
      {"$", false, 0},
      {"0x", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"12 ", false, 0},  // no trailing blanks
      {"1.5", false, 0},
      {"12a", false, 0},
      {"$G1", false, 0},
      {"--1", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToIntDefA(c.text, -99), c.valid32 ? c.value32 : -99) << c.text;
    if (c.valid32) {
      EXPECT_EQ(StrToIntA(c.text), c.value32) << c.text;
    } else {
      EXPECT_THROW(StrToIntA(c.text), EConvertError) << c.text;
    }
  }
  EXPECT_EQ(StrToInt64DefA("9223372036854775807", 0), INT64_MAX);
  EXPECT_EQ(StrToInt64DefA("-9223372036854775808", 0), INT64_MIN);
  EXPECT_EQ(StrToInt64DefA("9223372036854775808", 5), 5);
  EXPECT_EQ(StrToInt64DefA("$FFFFFFFFFFFFFFFF", 0), -1);
  EXPECT_EQ(StrToInt64DefA("$FFFFFFFF", 0), 4294967295LL);
  EXPECT_EQ(StrToInt64DefA("4294967296", 0), 4294967296LL);
}

TEST(NumberTextTest, IntegerText) {
  EXPECT_EQ(IntToStrA(int32_t{-17}), "-17");
  EXPECT_EQ(IntToStrA(int32_t{INT32_MIN}), "-2147483648");
  EXPECT_EQ(IntToStrA(int64_t{INT64_MIN}), "-9223372036854775808");
  EXPECT_EQ(IntToHexA(255, 4), "00FF");
  EXPECT_EQ(IntToHexA(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHexA(0, 0), "0");
  EXPECT_EQ(IntToZeroPaddedStr(1234, 10), "0000001234");
  EXPECT_EQ(IntToZeroPaddedStr(-5, 10), "0000000000");
  EXPECT_EQ(IntToZeroPaddedStr(123456, 3), "123456");
}

TEST(NumberTextTest, FastStrToFloat) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"  -12.50", -12.5}, {"--3", -3},   {".5", 0.5},  {"7.", 7},      {"1e5", 1},
      {"", 0},             {"12abc", 12}, {"abc", 0},   {"+5", 0},      {"0.1", 0.1},
      {"123456789", 123456789}, {"-0.000001", -0.000001}, {"3.14159", 3.14159},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(FastStrToFloat(c.text), c.expected) << c.text;
  }
  EXPECT_TRUE(std::signbit(FastStrToFloat("-")));
  double value = 1;
  FastStrToFloatVar("2.25", value);
  EXPECT_EQ(value, 2.25);
  // A fraction longer than any double can hold stays finite and close.
  const std::string longFraction = "0." + std::string(1000, '9');
  EXPECT_NEAR(FastStrToFloat(longFraction), 1.0, 1e-15);
  const std::string tinyFraction = "0." + std::string(400, '0') + "1";
  EXPECT_EQ(FastStrToFloat(tinyFraction), 0.0);
}

TEST(NumberTextTest, ExpStrToFloat) {
  EXPECT_DOUBLE_EQ(ExpStrToFloat("1.5E3"), 1500);
  EXPECT_DOUBLE_EQ(ExpStrToFloat("2E-2"), 0.02);
  EXPECT_EQ(ExpStrToFloat("2.5"), 0);
  EXPECT_EQ(ExpStrToFloat("4Ex"), 4);
  EXPECT_EQ(ExpStrToFloat("1e3"), 0);  // lower-case e is no exponent
  EXPECT_EQ(ExpStrToFloat("0E99999"), 0);
  EXPECT_TRUE(std::isinf(ExpStrToFloat("1E99999")));
  EXPECT_EQ(ExpStrToFloat("1E-99999"), 0);
}

TEST(NumberTextTest, IsNumericA) {
  struct Case {
    const char* text;
    bool numeric;
  } cases[] = {{"1.4", true}, {"1.4.1", false}, {"a1", false}, {"1-2", false}, {"-1", true},
               {"", true},    {"--", true},     {" 7 ", true}, {".", true},    {"1 2", false}};
  for (const auto& c : cases) EXPECT_EQ(IsNumericA(c.text), c.numeric) << c.text;
}

TEST(NumberTextTest, PDFFloatToStr) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {1.5, 2, "1.5"},       {0.05, 3, "0.05"},   {-0.05, 3, "-0.05"},   {12.3456, 3, "12.346"},
      {2.0, 4, "2"},         {0.0004, 3, "0"},    {2.5, 0, "2"},         {3.5, 0, "4"},
      {-0.0004, 3, "0"},     {100, 2, "100"},     {123456.789, 0, "123457"}, {0.125, 2, "0.12"},
      {-2.5, 0, "-2"},       {1e-4, 4, "0.0001"}, {-7, 4, "-7"},         {0, 4, "0"},
      {1e300, 0, "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160"},
      {1e20, 4, "100000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), 4, "0"},
      {std::numeric_limits<double>::infinity(), 2, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PDFFloatToStr(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
  }
}

TEST(NumberTextTest, FormatFloatA) {
  EXPECT_EQ(FormatFloatA("00", 5), "05");
  EXPECT_EQ(FormatFloatA("00", 30), "30");
  EXPECT_EQ(FormatFloatA("000", 7), "007");
  EXPECT_EQ(FormatFloatA("00", 123), "123");
  EXPECT_EQ(FormatFloatA("0.00", 1.005), "1.00");
  EXPECT_EQ(FormatFloatA("0.##", 2.5), "2.5");
  EXPECT_EQ(FormatFloatA("0", 2.5), "3");
}

TEST(NumberTextTest, Mod128) {
  const uint32_t value[4] = {1, 0, 0, 1};  // 2^96 + 1
  EXPECT_EQ(Mod128(value, 3), 2u);
  const uint32_t max[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // 2^128 - 1
  EXPECT_EQ(Mod128(max, 3), 0u);
  EXPECT_EQ(Mod128(max, 0xFFFFFFFF), 0u);
  EXPECT_EQ(Mod128(value, 0), 0u);
}

TEST(NumberTextTest, CheckedConversions) {
  int64_t r64 = -1;
  EXPECT_TRUE(TryRoundToInt64(2.5, r64));
  EXPECT_EQ(r64, 2);
  EXPECT_TRUE(TryRoundToInt64(-3.5, r64));
  EXPECT_EQ(r64, -4);
  EXPECT_FALSE(TryRoundToInt64(9.3e18, r64));
  EXPECT_FALSE(TryRoundToInt64(std::nan(""), r64));
  int32_t r32 = -1;
  EXPECT_TRUE(TryTruncToInt32(-7.9, r32));
  EXPECT_EQ(r32, -7);
  EXPECT_TRUE(TryTruncToInt32(2147483647.9, r32));
  EXPECT_EQ(r32, INT32_MAX);
  EXPECT_FALSE(TryTruncToInt32(2147483648.0, r32));
  EXPECT_FALSE(TryTruncToInt32(-std::numeric_limits<double>::infinity(), r32));
  EXPECT_TRUE(TryRoundToInt32(-2147483648.4, r32));
  EXPECT_EQ(r32, INT32_MIN);
  EXPECT_FALSE(TryRoundToInt32(2147483647.5, r32));
}

}  // namespace
}  // namespace pdf
