/*
 * Checks the colour conversions: each kind of file digits reads back what it writes in its own
 * byte order, and bad digits give white or no colour. It also checks the pixel order, the packing
 * of fromRgb, inversion, and the hex digits of the no-colour value.
 */
#include "ui/kiosk/kiosk_color.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(KioskColorTest, FileDigitsKeepEachKindsByteOrder) {
  EXPECT_EQ(toBgrDigits(kRed).text, "#0000FF");
  EXPECT_EQ(toRgbDigits(kRed).text, "#FF0000");
  EXPECT_EQ(fromBgrDigits("#0000FF"), kRed);
  EXPECT_EQ(fromRgbDigits("#FF0000"), kRed);
  const WinColor moneyGreen{0xC0DCC0};
  EXPECT_EQ(fromBgrDigits(toBgrDigits(moneyGreen).text), moneyGreen);
  EXPECT_EQ(fromRgbDigits(toRgbDigits(moneyGreen).text), moneyGreen);
  // "#" optional, either case.
  EXPECT_EQ(fromBgrDigits("00ff00"), (WinColor{0x00FF00}));
  // RGB digits 00aaff mean red 00, green AA, blue FF, and blue sits in the high byte of a
  // WinColor: 0xFFAA00.
  EXPECT_EQ(fromRgbDigits("00aaff"), (WinColor{0xFFAA00}));
}

TEST(KioskColorTest, BadDigitsReadAsWhiteOrNoColour) {
  for (const char* bad : {"#GG0000", "", "#", "xyz"}) {
    EXPECT_EQ(fromBgrDigits(bad), kWhite) << bad;
    EXPECT_TRUE(fromRgbDigits(bad).isNone()) << bad;
  }
}

TEST(KioskColorTest, PixelAndFrameworkOrders) {
  EXPECT_EQ(Argb32::opaque(kRed).value, 0xFFFF0000u);
  EXPECT_EQ(WinColor::fromRgb(1, 2, 3).value, 0x030201u);
  EXPECT_EQ(kRed.inverted(), (WinColor{0xFFFF00}));
  // colorHex6 keeps only the low 24 bits, so the no-colour marker prints as FFFFFF.
  EXPECT_EQ(colorHex6(WinColor{0x1FFFFFFF}), "FFFFFF");
}

}  // namespace
}  // namespace ui
