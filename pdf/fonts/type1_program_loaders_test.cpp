// The loaders the font analysis calls for PostScript-outline programs: a
// FontFile split by its lengths, or by the program itself when the lengths
// are wrong or the data are PFB segments; plain programs with binary or
// hexadecimal eexec parts; CFF programs; failures that leave no rasterizer.
#include <gtest/gtest.h>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/fonts/charstring_test_fonts.h"
#include "pdf/fonts/font_program_loaders.h"
#include "pdf/fonts/type1_crypt.h"
#include "pdf/fonts/type1_decoder.h"

namespace pdf {
namespace {

using testing::CffTestFont;
using testing::Type1Encrypt;
using testing::Type1TestFont;
using testing_objects::ObjectBook;

// Code 65 is named A, .notdef only sets a width, and A draws a closed triangle, which gives
// ExpectGlyphA more than two path commands.
Type1TestFont TestFont() {
  Type1TestFont font;
  font.Encoding = "256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /A put\nreadonly";
  font.Glyphs = {{".notdef", "0 250 hsbw endchar"},
                 {"A", "50 600 hsbw 10 0 rmoveto 100 0 rlineto -50 100 rlineto closepath endchar"}};
  return font;
}

// The private part is encrypted with the eexec key 55665 and each byte is written as two lowercase
// hex digits, so 0xA7 becomes "a7".
std::string HexEexecProgram(const Type1TestFont& Font) {
  static const char* const kHex = "0123456789abcdef";
  std::string hex;
  const std::string binary = Type1Encrypt(Font.PrivatePlain(), 55665);
  for (size_t i = 0; i < binary.size(); ++i) {
    hex += kHex[static_cast<uint8_t>(binary[i]) >> 4];
    hex += kHex[static_cast<uint8_t>(binary[i]) & 15];
    // A newline follows every 32 bytes, giving lines of 64 digits.
    if (i % 32 == 31) hex += '\n';
  }
  return Font.ClearText() + hex + "\n" + Font.Trailer();
}

void ExpectGlyphA(const TPDFLoadedFontProgram& Program, const std::string& What) {
  // In this void helper, ASSERT_NE returns only from the helper, so the checks after it never see
  // a null rasterizer.
  ASSERT_NE(Program.Rasterizer, nullptr) << What << ": " << Program.Error;
  EXPECT_EQ(Program.Rasterizer->Kind(), TPDFRasterizerKind::rkType1) << What;
  EXPECT_EQ(Program.Encoding[65], "A") << What;
  // The downcast relies on the rkType1 kind checked above.
  auto* decoder = static_cast<TPDFType1Decoder*>(Program.Rasterizer.get());
  bool found = false;
  EXPECT_GT(decoder->GlyphShape("A", found).CommandCount(), 2) << What;
  EXPECT_TRUE(found) << What;
}

TEST(Type1ProgramLoaders, FontFileLengthsRightWrongOrPfbWrapped) {
  const Type1TestFont font = TestFont();
  const std::string clear = font.ClearText();
  const std::string encrypted = Type1Encrypt(font.PrivatePlain(), 55665);
  const std::string trailer = font.Trailer();
  ObjectBook book;
  // Each call adds a new stream with the three lengths set as numbers.
  const auto fontFile = [&](const std::string& Data, size_t L1, size_t L2, size_t L3) {
    TPDFStream* s = book.store.NewStream(Data);
    s->Dictionary()->Add("Length1", book.store.NewNumeric(static_cast<double>(L1)));
    s->Dictionary()->Add("Length2", book.store.NewNumeric(static_cast<double>(L2)));
    s->Dictionary()->Add("Length3", book.store.NewNumeric(static_cast<double>(L3)));
    return s;
  };
  const std::string plain = clear + encrypted + trailer;
  ExpectGlyphA(LoadType1FontFile(fontFile(plain, clear.size(), encrypted.size(), trailer.size()), {}), "right lengths");
  // Length1 is 10 bytes too long and Length3 is 0, so the program loads only if the loader finds
  // the split from the data.
  ExpectGlyphA(LoadType1FontFile(fontFile(plain, clear.size() + 10, encrypted.size(), 0), {}), "wrong lengths");
  // PFB segments are given together with lengths that describe the plain program.
  ExpectGlyphA(LoadType1FontFile(fontFile(font.Pfb(), clear.size(), encrypted.size(), trailer.size()), {}), "PFB");
  // A reference to the stream, resolved through the hooks.
  book.Define(5, fontFile(plain, clear.size(), encrypted.size(), trailer.size()));
  ExpectGlyphA(LoadType1FontFile(book.store.NewIndirectRef(5, 0), {}), "reference");

  // 500 bytes of 'x' as the encrypted part must leave no rasterizer and a non-empty error.
  const TPDFLoadedFontProgram broken = LoadType1FontFile(fontFile(clear + std::string(500, 'x'), clear.size(), 500, 0), {});
  EXPECT_EQ(broken.Rasterizer, nullptr);
  EXPECT_FALSE(broken.Error.empty());
  // A dictionary that is not a stream yields no rasterizer.
  EXPECT_EQ(LoadType1FontFile(book.Parse("<< /Length1 5 >>"), {}).Rasterizer, nullptr);
  EXPECT_EQ(LoadType1FontFile(fontFile("", 0, 0, 0), {}).Error, "empty font program");
}

TEST(Type1ProgramLoaders, PlainProgramsWithBinaryOrHexEexecParts) {
  const Type1TestFont font = TestFont();
  ExpectGlyphA(LoadType1Program(font.File(), {}), "binary");
  ExpectGlyphA(LoadType1Program(HexEexecProgram(font), {}), "hexadecimal");
  ExpectGlyphA(LoadType1Program(font.Pfb(), {}), "PFB");
  EXPECT_EQ(LoadType1Program("%!PS-AdobeFont-1.0: nothing\n", {}).Rasterizer, nullptr);
}

TEST(Type1ProgramLoaders, CffProgramsAndDamagedOnes) {
  CffTestFont font;
  font.Glyphs = {{0, "endchar"}, {34, "0 0 rmoveto 10 0 rlineto endchar"}};
  const TPDFLoadedFontProgram loaded = LoadCFFProgram(font.Build(), {});
  ASSERT_NE(loaded.Rasterizer, nullptr);
  EXPECT_EQ(loaded.Encoding[65], "A");  // StandardEncoding when the program names none
  EXPECT_EQ(LoadCFFProgram(std::string(10, '\x01'), {}).Rasterizer, nullptr);
  const TPDFLoadedFontProgram empty = LoadCFFProgram("", {});
  EXPECT_EQ(empty.Rasterizer, nullptr);
  EXPECT_EQ(empty.Error, "empty font program");
  EXPECT_TRUE(FontProgramLoadersAvailable());
}

}  // namespace
}  // namespace pdf
