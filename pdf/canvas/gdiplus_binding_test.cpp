/*
 * Tests the binding against the built-in library and against copies of it, registered under other
 * names, that lack one function. The checks cover the status after load and free, how many
 * function fields get bound, name matching, piggy-back counting, encoder lookup and page
 * selection. The table is shared by the whole process, so each test that registers a name
 * unregisters it again.
 */
#include "pdf/canvas/gdiplus_binding.h"

#include <gtest/gtest.h>

#include "pdf/canvas/gfx/codec_test_util.h"

namespace pdf {
namespace {

// Counts non-null function fields by expanding the same function list the binding uses, so the
// count follows the list.
int BoundCount(const TVZJQGDIPlus& b) {
  int bound = 0;
#define QUENDRAL_COUNT_BOUND(name, result, params) bound += b.name != nullptr;
  QUENDRAL_GDIPLUS_FUNCTIONS(QUENDRAL_COUNT_BOUND)
#undef QUENDRAL_COUNT_BOUND
  return bound;
}

const int kFunctionCount = int(gfx::GdiplusFunctionNames().size());

TEST(GDIPlusBinding, LoadsTheBuiltInLibraryWithEveryFunction) {
  // Pins the list's size, so adding or removing a function shows up here.
  EXPECT_EQ(kFunctionCount, 102);
  TVZJQGDIPlus b;
  EXPECT_EQ(b.GDIPlusStatus, TGDIPlusStatus::gpUndefined);
  EXPECT_EQ(b.GDIPlusLoad(nullptr, false), TGDIPlusStatus::gpReady);
  EXPECT_TRUE(b.HasHandle());
  EXPECT_FALSE(b.PiggyBack());
  EXPECT_EQ(BoundCount(b), kFunctionCount);
  // Names are matched by file part, without regard to case.
  EXPECT_EQ(b.GDIPlusLoad(u"/opt/program/GDIPLUS.DLL", false), TGDIPlusStatus::gpReady);
  b.GDIPlusFree();
  EXPECT_EQ(b.GDIPlusStatus, TGDIPlusStatus::gpUndefined);
  EXPECT_EQ(BoundCount(b), 0);
}

TEST(GDIPlusBinding, MissingAndIncompleteLibraries) {
  TVZJQGDIPlus b;
  EXPECT_EQ(b.GDIPlusLoad(u"no-such-library.dll", false), TGDIPlusStatus::gpMissing);
  EXPECT_FALSE(b.HasHandle());
  EXPECT_EQ(BoundCount(b), 0);

  gfx::TGdiplusLibrary partial = gfx::BuiltinGdiplusLibrary();
  // Removing one function gives gpIncompatible, yet every other field is still bound.
  partial.erase("GdipDrawDriverString");
  RegisterGDIPlusLibrary(u"partial.dll", partial);
  EXPECT_EQ(b.GDIPlusLoad(u"partial.dll", false), TGDIPlusStatus::gpIncompatible);
  EXPECT_EQ(b.GdipDrawDriverString, nullptr);
  EXPECT_NE(b.GdipCreatePath, nullptr);
  EXPECT_EQ(BoundCount(b), kFunctionCount - 1);
  UnregisterGDIPlusLibrary(u"partial.dll");
}

TEST(GDIPlusBinding, PiggyBackUsesALoadedLibraryWithoutLoadingOrUnloadingIt) {
  RegisterGDIPlusLibrary(u"host.dll", gfx::BuiltinGdiplusLibrary());
  TVZJQGDIPlus host, guest, other;
  // Nothing loaded yet: piggy-back allowed still loads.
  EXPECT_EQ(guest.GDIPlusLoad(u"host.dll", true), TGDIPlusStatus::gpReady);
  EXPECT_FALSE(guest.PiggyBack());
  guest.GDIPlusFree();
  EXPECT_FALSE(IsGDIPlusLibraryLoaded(u"host.dll"));

  ASSERT_EQ(host.GDIPlusLoad(u"host.dll", false), TGDIPlusStatus::gpReady);
  EXPECT_EQ(guest.GDIPlusLoad(u"host.dll", true), TGDIPlusStatus::gpReady);
  EXPECT_TRUE(guest.PiggyBack());
  // other loads with a count, so host.dll is now counted twice, by host and by other.
  EXPECT_EQ(other.GDIPlusLoad(u"host.dll", false), TGDIPlusStatus::gpReady);
  EXPECT_FALSE(other.PiggyBack());
  guest.GDIPlusFree();
  other.GDIPlusFree();
  // guest's free changes nothing and other's takes the count from 2 to 1, so host's load keeps the
  // library loaded.
  EXPECT_TRUE(IsGDIPlusLibraryLoaded(u"host.dll"));
  host.GDIPlusFree();
  EXPECT_FALSE(IsGDIPlusLibraryLoaded(u"host.dll"));
  UnregisterGDIPlusLibrary(u"host.dll");
}

TEST(GDIPlusBinding, EncoderIdsByExactMimeType) {
  TVZJQGDIPlus b;
  ASSERT_EQ(b.GDIPlusLoad(nullptr, false), TGDIPlusStatus::gpReady);
  TGUID id;
  // Before GdiplusStartup the encoder lookup fails.
  EXPECT_FALSE(b.GetEncoderClsid(u"image/png", id)) << "the library is not started";
  uintptr_t token = 0;
  gfx::GdiplusStartupInput input;
  ASSERT_EQ(b.GdiplusStartup(&token, &input, nullptr), TGPStatus::gsOk);
  EXPECT_TRUE(b.GetEncoderClsid(u"image/png", id));
  EXPECT_EQ(id, gfx::kPngEncoder);
  EXPECT_TRUE(b.GetEncoderClsid(u"image/bmp", id));
  EXPECT_EQ(id, gfx::kBmpEncoder);
  const TGUID before = id;
  // Failed lookups leave id as it was.
  EXPECT_FALSE(b.GetEncoderClsid(u"IMAGE/PNG", id));
  EXPECT_FALSE(b.GetEncoderClsid(u"image/gif", id));
  EXPECT_EQ(id, before);
  b.GdiplusShutdown(token);

  gfx::TGdiplusLibrary noEncoders = gfx::BuiltinGdiplusLibrary();
  noEncoders.erase("GdipGetImageEncoders");
  RegisterGDIPlusLibrary(u"noencoders.dll", noEncoders);
  TVZJQGDIPlus c;
  // The status here is gpIncompatible. GdipGetImageEncoders is null, so GetEncoderClsid fails at
  // its first check.
  c.GDIPlusLoad(u"noencoders.dll", false);
  EXPECT_FALSE(c.GetEncoderClsid(u"image/png", id));
  UnregisterGDIPlusLibrary(u"noencoders.dll");
}

TEST(GDIPlusBinding, SelectImagePageCountsFromOne) {
  TVZJQGDIPlus b;
  ASSERT_EQ(b.GDIPlusLoad(nullptr, false), TGDIPlusStatus::gpReady);
  const std::vector<uint8_t> tiff =
      gfx::testing::MakeG4Tiff({TBitmap(8, 8, TPixelFormat::pf1bit), TBitmap(24, 8, TPixelFormat::pf1bit)});
  gfx::GpImage* image = nullptr;
  ASSERT_EQ(b.GdipLoadImageFromStream(tiff, &image), TGPStatus::gsOk);
  // Refused pages leave the first page active, as the width of 8 below confirms.
  EXPECT_EQ(b.SelectImagePage(image, 0), TGPStatus::gsGenericError);
  EXPECT_EQ(b.SelectImagePage(image, 3), TGPStatus::gsGenericError);
  unsigned width = 0;
  b.GdipGetImageWidth(image, &width);
  EXPECT_EQ(width, 8u);
  EXPECT_EQ(b.SelectImagePage(image, 2), TGPStatus::gsOk);
  b.GdipGetImageWidth(image, &width);
  EXPECT_EQ(width, 24u);
  b.GdipDisposeImage(image);
}

}  // namespace
}  // namespace pdf
