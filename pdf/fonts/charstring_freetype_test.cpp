// Outlines and glyph names of whole fonts against FreeType's unhinted,
// unscaled outlines: every glyph of the URW base-35 fonts as Type 1 and as
// OpenType-CFF programs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pdf/fonts/charstring_test_oracle.h"
#include "pdf/fonts/type1_decoder.h"

namespace pdf {
namespace {

using testing::CompareOutlines;
using testing::FacePtr;
using testing::FreeTypeLibrary;
using testing::OpenFace;
using testing::FreeTypeOutline;
using testing::ShapeOutline;
using testing::UrwFonts;

// Tolerance for CompareOutlines on every glyph.
constexpr double kTolerance = 0.01;

// An unreadable file gives an empty string.
std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A PFB image of a plain Type 1 file: clear text up to and including the
// white space after "eexec", the binary part up to the zeros of the trailer,
// and the trailer.
std::string PfbFromType1File(const std::string& Data) {
  // Each segment is 0x80, the type byte, a four-byte little-endian length and the bytes: type 1
  // for clear text, type 2 for binary.
  size_t clear = Data.find("eexec");
  if (clear == std::string::npos) return {};
  // Steps past the five letters of "eexec" and the line breaks or spaces after it, so the binary
  // segment begins at the first encrypted byte.
  clear += 5;
  while (clear < Data.size() && (Data[clear] == '\r' || Data[clear] == '\n' || Data[clear] == ' ')) ++clear;
  // The zero digits and line breaks before "cleartomark" go to the trailer; without "cleartomark"
  // the walk starts at the end of the data.
  size_t trailer = Data.rfind("cleartomark");
  if (trailer == std::string::npos) trailer = Data.size();
  while (trailer > clear && (Data[trailer - 1] == '0' || Data[trailer - 1] == '\r' || Data[trailer - 1] == '\n' ||
                             Data[trailer - 1] == ' '))
    --trailer;
  std::string pfb;
  const auto segment = [&](int Type, std::string_view Bytes) {
    pfb += '\x80';
    pfb += static_cast<char>(Type);
    const uint32_t n = static_cast<uint32_t>(Bytes.size());
    // Little-endian length: 300 bytes is written 2C 01 00 00.
    for (int k = 0; k < 4; ++k) pfb += static_cast<char>((n >> (8 * k)) & 0xFF);
    pfb += Bytes;
  };
  segment(1, std::string_view(Data).substr(0, clear));
  segment(2, std::string_view(Data).substr(clear, trailer - clear));
  segment(1, std::string_view(Data).substr(trailer));
  // Type 3 ends the PFB and has no length.
  pfb += "\x80\x03";
  return pfb;
}

// Compares every glyph of the decoder with FreeType's glyph of the same name;
// returns the number of glyphs compared.
int CompareByName(TPDFType1Decoder& Decoder, FT_Face Face, const std::string& FontName) {
  int compared = 0;
  for (int k = 0; k < Decoder.CharStringCount(); ++k) {
    const std::string name = Decoder.GetCharStringName(k);
    const FT_UInt index = FT_Get_Name_Index(Face, name.c_str());
    // FreeType returns 0 for an unknown name, so index 0 is taken as missing unless the glyph is
    // .notdef.
    if (index == 0 && name != ".notdef") {
      ADD_FAILURE() << FontName << ": FreeType has no glyph " << name;
      continue;
    }
    bool ok = false;
    const testing::Outline theirs = FreeTypeOutline(Face, index, ok);
    // Glyphs that FreeType gives no outline for are passed over and not counted.
    if (!ok) continue;
    bool found = false;
    const testing::Outline ours = ShapeOutline(Decoder.GlyphShape(name, found));
    EXPECT_TRUE(found) << FontName << " " << name;
    const std::string diff = CompareOutlines(ours, theirs, kTolerance);
    EXPECT_TRUE(diff.empty()) << FontName << " " << name << ": " << diff;
    ++compared;
  }
  return compared;
}

// The loader needs a PFB, so the plain file is converted, while FreeType opens the file itself;
// glyph counts must match and over 100 glyphs per font must compare.
TEST(CharstringFreeType, UrwType1GlyphsEqualFreeType) {
  const auto files = UrwFonts("t1");
  if (files.empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  FreeTypeLibrary library;
  for (const auto& file : files) {
    const std::string data = ReadFile(file);
    TPDFType1Decoder decoder;
    ASSERT_TRUE(decoder.LoadPFBFromString(PfbFromType1File(data))) << file;
    ASSERT_TRUE(decoder.DecodeFontDict()) << file;
    ASSERT_TRUE(decoder.DecodeEncryptedPortion()) << file;
    FacePtr face = OpenFace(library.Get(), data);
    ASSERT_TRUE(face) << file;
    EXPECT_EQ(decoder.CharStringCount(), face->num_glyphs) << file;
    EXPECT_GT(CompareByName(decoder, face.get(), file.filename().string()), 100) << file;
  }
}

// Names are checked at each glyph index before the outlines; the count is asserted because the
// loop uses the decoder's positions as FreeType's indices.
TEST(CharstringFreeType, UrwOpenTypeGlyphsAndNamesEqualFreeType) {
  const auto files = UrwFonts("otf");
  if (files.empty()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  FreeTypeLibrary library;
  for (const auto& file : files) {
    const std::string data = ReadFile(file);
    TPDFType1Decoder decoder;
    TMemoryStream stream(data);
    ASSERT_TRUE(decoder.LoadCFFFromStream(stream)) << file;
    FacePtr face = OpenFace(library.Get(), data);
    ASSERT_TRUE(face) << file;
    ASSERT_EQ(decoder.CharStringCount(), face->num_glyphs) << file;
    for (int k = 0; k < decoder.CharStringCount(); ++k) {
      // Zeroed first, so a lookup that writes nothing compares as an empty name.
      char name[256] = {};
      FT_Get_Glyph_Name(face.get(), static_cast<FT_UInt>(k), name, sizeof name);
      EXPECT_EQ(decoder.GetCharStringName(k), name) << file << " glyph " << k;
    }
    EXPECT_GT(CompareByName(decoder, face.get(), file.filename().string()), 100) << file;
  }
}

}  // namespace
}  // namespace pdf
