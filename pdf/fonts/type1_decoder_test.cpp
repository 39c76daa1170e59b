// Loading of Type 1 and CFF programs: the parts of PFB images and FontFile
// streams, the Private dictionary's procedure names, lenIV, the built-in
// encoding and FontMatrix, CFF charsets, encodings and the OpenType wrapper,
// and drawing through the glyph caches.
#include "pdf/fonts/type1_decoder.h"

#include <gtest/gtest.h>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/fonts/cff_standard_strings.h"
#include "pdf/fonts/charstring_test_fonts.h"
#include "pdf/fonts/charstring_test_oracle.h"
#include "pdf/fonts/type1_crypt.h"

namespace pdf {
namespace {

using testing::CffTestFont;
using testing::Type1TestFont;

std::string Segment(int Type, std::string_view Bytes, uint32_t Length) {
  std::string s = "\x80";
  s += static_cast<char>(Type);
  for (int k = 0; k < 4; ++k) s += static_cast<char>((Length >> (8 * k)) & 0xFF);
  return s + std::string(Bytes);
}
std::string Segment(int Type, std::string_view Bytes) { return Segment(Type, Bytes, static_cast<uint32_t>(Bytes.size())); }

Type1TestFont SmallFont() {
  Type1TestFont font;
  font.Glyphs = {{".notdef", "0 250 hsbw endchar"},
                 {"A", "50 600 hsbw 10 0 rmoveto 100 0 rlineto -50 100 rlineto closepath endchar"},
                 {"B", "0 600 hsbw 0 0 rmoveto 10 0 rlineto 0 10 rlineto closepath endchar"}};
  return font;
}

bool LoadType1(TPDFType1Decoder& Decoder, const Type1TestFont& Font) {
  return Decoder.LoadPFBFromString(Font.Pfb()) && Decoder.DecodeFontDict() && Decoder.DecodeEncryptedPortion();
}

// The path commands a canvas receives, as text.
class RecordingCanvas : public TPDFGenericCanvas {
 public:
  void BeginPath() override { Log += "B "; }
  void MoveTo(double X, double Y) override { Log += "M" + P(X, Y); }
  void AddLineToPath(double X, double Y) override { Log += "L" + P(X, Y); }
  void AddBezierToPath(double, double, double, double, double X, double Y) override { Log += "C" + P(X, Y); }
  void AddQBezierToPath(double, double, double X, double Y) override { Log += "Q" + P(X, Y); }
  void ClosePath() override { Log += "Z "; }
  void StrokePath() override {}
  void FillPath() override { Log += "F "; }
  void StrokeAndFillPath() override {}
  void DrawBitmap(const TBitmap&, double, double, double, double, double, double) override {}
  std::string Log;

 private:
  static std::string P(double X, double Y) { return PDFFloatToStr(X, 3) + "," + PDFFloatToStr(Y, 3) + " "; }
};

// The decryption works on blocks of bytes: every length and skip around the
// block size undoes the byte-by-byte encryption, with both keys.
TEST(Type1Loading, DecryptionUndoesEncryptionAtEveryLengthAndSkip) {
  const std::string text = "/Private 8 dict dup begin /RD{string currentfile exch readstring pop}executeonly def";
  std::string out;
  for (const uint16_t key : {kType1EexecKey, kType1CharStringKey}) {
    for (size_t lead = 0; lead <= 9; ++lead) {
      for (size_t length = 0; length <= 13; ++length) {
        const std::string plain = text.substr(lead, length);
        const std::string cipher = testing::Type1Encrypt(plain, key, text.substr(0, lead));
        EXPECT_EQ(Type1Decrypt(cipher, key, lead), plain) << key << " " << lead << " " << length;
        out = "stale";
        Type1DecryptInto(cipher, key, lead, out);
        EXPECT_EQ(out, plain);
      }
    }
  }
  EXPECT_EQ(Type1Decrypt("abc", kType1EexecKey, 3), "");
}

TEST(Type1Loading, PfbSegmentsGiveTheThreeParts) {
  TPDFType1Decoder decoder;
  const std::string pfb = Segment(1, "clear") + Segment(2, "secret") + Segment(1, "zeros") + "\x80\x03";
  EXPECT_TRUE(decoder.LoadPFBFromString(pfb));
  EXPECT_EQ(decoder.ClearTextPortion(), "clear");
  EXPECT_EQ(decoder.EncryptedPortion(), "secret");
  EXPECT_EQ(decoder.FixedContentPortion(), "zeros");
  // Consecutive binary segments form one encrypted part.
  EXPECT_TRUE(decoder.LoadPFBFromString(Segment(1, "c") + Segment(2, "ab") + Segment(2, "cd") + Segment(1, "z") + "\x80\x03"));
  EXPECT_EQ(decoder.EncryptedPortion(), "abcd");
  EXPECT_EQ(decoder.FixedContentPortion(), "z");
}

TEST(Type1Loading, DamagedPfbImagesReportFalse) {
  TPDFType1Decoder decoder;
  EXPECT_FALSE(decoder.LoadPFBFromString(""));
  EXPECT_FALSE(decoder.LoadPFBFromString("%!PS-AdobeFont-1.0"));
  // A length beyond the data takes what remains.
  EXPECT_FALSE(decoder.LoadPFBFromString(Segment(1, "clear") + Segment(2, "short", 0x7FFFFFF0)));
  EXPECT_EQ(decoder.EncryptedPortion(), "short");
  // No end segment.
  EXPECT_FALSE(decoder.LoadPFBFromString(Segment(1, "clear") + Segment(2, "x")));
}

TEST(Type1Loading, FontFileStreamIsSplitByItsLengths) {
  TPDFStructure store;
  const auto stream = [&](std::string Data, int L1, int L2, int L3) {
    TPDFStream* s = store.NewStream(Data);
    s->Dictionary()->Add("Length1", store.NewNumeric(L1));
    s->Dictionary()->Add("Length2", store.NewNumeric(L2));
    s->Dictionary()->Add("Length3", store.NewNumeric(L3));
    return s;
  };
  TPDFType1Decoder decoder;
  EXPECT_TRUE(decoder.LoadPFBFromPDFStream(stream("aaabbbbcc-extra", 3, 4, 2)));
  EXPECT_EQ(decoder.ClearTextPortion(), "aaa");
  EXPECT_EQ(decoder.EncryptedPortion(), "bbbb");
  EXPECT_EQ(decoder.FixedContentPortion(), "cc");
  // Shorter data: the parts it has, and false.
  EXPECT_FALSE(decoder.LoadPFBFromPDFStream(stream("aaabb", 3, 4, 2)));
  EXPECT_EQ(decoder.EncryptedPortion(), "bb");
  EXPECT_FALSE(decoder.LoadPFBFromPDFStream(stream("aaabbbb", 0, 4, 0)));
  // A length given as a reference goes through the resolver.
  TPDFStream* s = stream("aaabbbb", 3, 4, 0);
  s->Dictionary()->Add("Length2", store.NewIndirectRef(7, 0));
  TPDFFontHooks hooks;
  hooks.OnFindObject = [&](TPDFIndRef* Ref) -> TPDFObject* { return Ref->ObjNum == 7 ? store.NewNumeric(2) : nullptr; };
  decoder.SetHooks(hooks);
  EXPECT_TRUE(decoder.LoadPFBFromPDFStream(s));
  EXPECT_EQ(decoder.EncryptedPortion(), "bb");
}

TEST(Type1Loading, PrivateProcedureNamesAreUsedForSubrsAndCharStrings) {
  Type1TestFont font = SmallFont();
  font.RD = "-|";
  font.ND = "|-";
  font.NP = "|";
  font.Subrs = {"return", "return", "return", "return", "0 100 rlineto return"};
  font.Glyphs.push_back({"C", "0 500 hsbw 0 0 rmoveto 4 callsubr 100 0 rlineto closepath endchar"});
  TPDFType1Decoder decoder;
  ASSERT_TRUE(LoadType1(decoder, font));
  EXPECT_EQ(decoder.CharStringCount(), 4);
  ASSERT_TRUE(decoder.DecodeCharstring("C"));
  EXPECT_EQ(decoder.CharStack().ToString(), "hsbw(0,500)\nrmoveto(0,0)\nrlineto(0,100)\nrlineto(100,0)\nclosepath\nendchar");
}

TEST(Type1Loading, LenIVZeroAndMinusOne) {
  for (const int lenIV : {0, -1}) {
    Type1TestFont font = SmallFont();
    font.LenIV = lenIV;
    TPDFType1Decoder decoder;
    ASSERT_TRUE(LoadType1(decoder, font)) << lenIV;
    EXPECT_EQ(decoder.LenIV(), lenIV);
    ASSERT_TRUE(decoder.DecodeCharstring("A")) << lenIV;
    EXPECT_EQ(decoder.CharStack().ToString().substr(0, 26), "hsbw(50,600)\nrmoveto(10,0)") << lenIV;
  }
}

TEST(Type1Loading, EncodingArrayAndFontMatrix) {
  Type1TestFont font = SmallFont();
  font.Encoding = "256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 32 /space put\ndup 65 /B put\nreadonly";
  font.FontMatrix = "[0.002 0 0 0.002 0 0]";
  TPDFType1Decoder decoder;
  ASSERT_TRUE(LoadType1(decoder, font));
  const TPDFCharsetNames encoding = decoder.GetEncoding();
  EXPECT_EQ(encoding[32], "space");
  EXPECT_EQ(encoding[65], "B");
  EXPECT_EQ(encoding[66], "B");  // StandardEncoding where the program lists nothing
  EXPECT_DOUBLE_EQ(decoder.FontMatrixScaling(), 2);
  ASSERT_NE(decoder.FontBBox(), nullptr);
  EXPECT_EQ(decoder.FontBBox()->Output(), "[ 0 -250 1000 900 ]");
  // The FontMatrix times 1000, then (RX, RY) in glyph units, then Mat.
  RecordingCanvas canvas;
  EXPECT_TRUE(decoder.RenderToCanvas(100, 0, canvas, TPDFXForm{1, 0, 0, 1, 5, 0}, "A", TPDFEncodingVector::peStandard));
  EXPECT_EQ(canvas.Log, "M325,0 L525,0 L425,200 Z ");

  // A skewed FontMatrix slants the outline, but the offset stays on the
  // baseline: only the matrix's x scale applies to RX.
  font.FontMatrix = "[0.001 0.002 0.003 -0.004 0 0]";
  TPDFType1Decoder skewed;
  ASSERT_TRUE(LoadType1(skewed, font));
  RecordingCanvas slanted;
  EXPECT_TRUE(skewed.RenderToCanvas(100, 0, slanted, TPDFXForm{1, 0, 0, 1, 5, 0}, "A", TPDFEncodingVector::peStandard));
  EXPECT_EQ(slanted.Log, "M165,120 L265,320 L515,-180 Z ");
}

TEST(Type1Loading, EntriesAfterAnInlineDictionaryAreRead) {
  // Programs converted from TrueType write their FontInfo with << >>; the
  // FontMatrix and Encoding after it still count.
  for (const char* info : {"<< /FullName (Test Font) >>", "<< /FullName (Test Font) /Sub << /A 1 >> >>",
                           "<<>>", "<< /Weight (Bold) /isFixedPitch false /UnderlinePosition -100 >>"}) {
    Type1TestFont font = SmallFont();
    font.FontInfo = info;
    font.FontMatrix = "[0.00048828 0 0 0.00048828 0 0]";
    font.Encoding = "256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /B put\nreadonly";
    TPDFType1Decoder decoder;
    ASSERT_TRUE(LoadType1(decoder, font)) << info;
    EXPECT_NEAR(decoder.FontMatrixScaling(), 0.48828, 1e-9) << info;
    EXPECT_EQ(decoder.GetEncoding()[65], "B") << info;
    ASSERT_NE(decoder.FontBBox(), nullptr) << info;
  }
}

TEST(Type1Loading, ClearTextWithoutDictionaryKeepsDefaults) {
  TPDFType1Decoder decoder;
  ASSERT_TRUE(decoder.LoadPFBFromString(Segment(1, "%!PS\n/x 1 def\n") + Segment(2, "\x01\x02\x03\x04\x05") +
                                        Segment(1, "0") + "\x80\x03"));
  EXPECT_FALSE(decoder.DecodeFontDict());
  EXPECT_DOUBLE_EQ(decoder.FontMatrixScaling(), 1);
  EXPECT_EQ(decoder.GetEncoding()[65], "A");
  EXPECT_FALSE(decoder.DecodeEncryptedPortion());
  EXPECT_EQ(decoder.CharStringCount(), 0);
  RecordingCanvas canvas;
  double rx = 0, ry = 0;
  EXPECT_FALSE(decoder.RenderToCanvas(rx, ry, canvas, IdentityXForm(), "A", TPDFEncodingVector::peStandard));
  EXPECT_EQ(canvas.Log, "");
}

TEST(Type1Drawing, CachedShapeMovesWithTheOrigin) {
  TPDFType1Decoder decoder;
  ASSERT_TRUE(LoadType1(decoder, SmallFont()));
  RecordingCanvas first, second;
  double rx = 0, ry = 0;
  EXPECT_TRUE(decoder.RenderToCanvas(rx, ry, first, IdentityXForm(), "A", TPDFEncodingVector::peStandard));
  EXPECT_EQ(first.Log, "M60,0 L160,0 L110,100 Z ");
  rx = 1000;
  ry = 10;
  EXPECT_TRUE(decoder.RenderToCanvas(rx, ry, second, TPDFXForm{0.5, 0, 0, 0.5, 0, 0}, "A",
                                     TPDFEncodingVector::peStandard));
  EXPECT_EQ(second.Log, "M530,5 L580,5 L555,55 Z ");
  // A missing glyph draws nothing, also the second time.
  for (int k = 0; k < 2; ++k) {
    RecordingCanvas none;
    EXPECT_FALSE(decoder.RenderToCanvas(rx, ry, none, IdentityXForm(), "Z", TPDFEncodingVector::peStandard));
    EXPECT_EQ(none.Log, "");
  }
}

TEST(Type1Drawing, SymbolNamesFindTheStandardGlyphName) {
  Type1TestFont font = SmallFont();
  font.Glyphs.push_back({"alpha", "0 500 hsbw 0 0 rmoveto 10 0 rlineto 0 10 rlineto closepath endchar"});
  TPDFType1Decoder decoder;
  ASSERT_TRUE(LoadType1(decoder, font));
  RecordingCanvas canvas;
  EXPECT_TRUE(decoder.RenderToCanvas(0, 0, canvas, IdentityXForm(), "U+03B1", TPDFEncodingVector::peStandard));
  EXPECT_EQ(canvas.Log, "M0,0 L10,0 L10,10 Z ");
  EXPECT_FALSE(decoder.RenderToCanvas(0, 0, canvas, IdentityXForm(), "U+03B2", TPDFEncodingVector::peStandard));
}

int Sid(std::string_view Name) {
  for (int sid = 0; sid < kCFFStandardStringCount; ++sid)
    if (CFFStandardString(sid) == Name) return sid;
  return -1;
}

TEST(CffLoading, PredefinedCharsetListsNotdefFirstAndNamesByStandardStrings) {
  CffTestFont font;
  font.PredefinedCharset = 0;
  for (int g = 0; g < 7; ++g) font.Glyphs.push_back({g, "0 0 rmoveto " + std::to_string(g + 1) + " 0 rlineto endchar"});
  TPDFType1Decoder decoder;
  TMemoryStream stream(font.Build());
  ASSERT_TRUE(decoder.LoadCFFFromStream(stream));
  ASSERT_EQ(decoder.CharStringCount(), 7);
  EXPECT_EQ(decoder.GetCharStringName(0), ".notdef");
  EXPECT_EQ(decoder.GetCharStringName(5), std::string(CFFStandardString(5)));
  EXPECT_FALSE(decoder.DecodeCharstring(".notdef"));  // listed with an empty charstring
  ASSERT_TRUE(decoder.DecodeCharstring(std::string(CFFStandardString(5))));
  EXPECT_EQ(decoder.CharStack().ToString(), "hsbw(0,0)\nrmoveto(0,0)\nrlineto(6,0)\nendchar");
  // The Expert charsets leave .notdef out: glyph k is listed at k - 1.
  font.PredefinedCharset = 1;
  TMemoryStream expert(font.Build());
  ASSERT_TRUE(decoder.LoadCFFFromStream(expert));
  ASSERT_EQ(decoder.CharStringCount(), 6);
  EXPECT_EQ(decoder.GetCharStringName(0), std::string(CFFStandardString(1)));
}

TEST(CffLoading, CustomEncodingsOfBothFormats) {
  CffTestFont font;
  font.Glyphs = {{0, "endchar"}, {Sid("a"), "endchar"}, {Sid("b"), "endchar"}, {Sid("c"), "endchar"}};
  font.EncodingTable = std::string("\x00\x03\x41\x42\x20", 5);  // format 0: A, B and space
  TPDFType1Decoder decoder;
  TMemoryStream format0(font.Build());
  ASSERT_TRUE(decoder.LoadCFFFromStream(format0));
  TPDFCharsetNames encoding = decoder.GetEncoding();
  EXPECT_EQ(encoding[0x41], "a");
  EXPECT_EQ(encoding[0x42], "b");
  EXPECT_EQ(encoding[0x20], "c");
  EXPECT_EQ(encoding[0x43], ".notdef");
  font.EncodingTable = std::string("\x01\x01\x61\x02", 4);  // format 1: codes 0x61-0x63
  TMemoryStream format1(font.Build());
  ASSERT_TRUE(decoder.LoadCFFFromStream(format1));
  encoding = decoder.GetEncoding();
  EXPECT_EQ(encoding[0x61], "a");
  EXPECT_EQ(encoding[0x63], "c");
  EXPECT_EQ(encoding[0x41], ".notdef");
  // The supplement bit: further codes for glyphs by SID (a glyph's second
  // code, as TeX fonts give their ligatures); SIDs without a glyph are
  // left out.
  const auto sid = [](std::string_view Name) {
    const int32_t v = Sid(Name);
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
  };
  font.EncodingTable = std::string("\x81\x01\x61\x02\x02", 5) + "\xAE" + sid("b") + "\xAF" + sid("z");
  TMemoryStream supplemented(font.Build());
  ASSERT_TRUE(decoder.LoadCFFFromStream(supplemented));
  encoding = decoder.GetEncoding();
  EXPECT_EQ(encoding[0x61], "a");
  EXPECT_EQ(encoding[0xAE], "b");
  EXPECT_EQ(encoding[0x62], "b");
  EXPECT_EQ(encoding[0xAF], ".notdef");
}

std::string OpenTypeWrapper(const std::string& Cff) {
  std::string otf = std::string("OTTO\x00\x01\x00\x10\x00\x00\x00\x00", 12);
  otf += "CFF ";
  otf += std::string(4, '\0');
  const uint32_t offset = 12 + 16;
  for (const uint32_t v : {offset, static_cast<uint32_t>(Cff.size())})
    for (int k = 3; k >= 0; --k) otf += static_cast<char>((v >> (8 * k)) & 0xFF);
  return otf + Cff;
}

TEST(CffLoading, OpenTypeWrapperLeadsToTheCffTable) {
  CffTestFont font;
  font.Glyphs = {{0, "endchar"}, {Sid("A"), "0 0 rmoveto 10 0 rlineto endchar"}};
  TPDFType1Decoder decoder;
  TMemoryStream otf("prefix" + OpenTypeWrapper(font.Build()));
  otf.SetPosition(6);
  ASSERT_TRUE(decoder.LoadCFFFromStream(otf));
  EXPECT_EQ(decoder.GetCharStringName(1), "A");
  // A table that is again an OpenType font reports false.
  TMemoryStream nested(OpenTypeWrapper("OTTO" + std::string(40, '\0')));
  EXPECT_FALSE(decoder.LoadCFFFromStream(nested));
}

TEST(CffLoading, DamagedProgramsLoadNothingAndDrawNothing) {
  CffTestFont font;
  font.Glyphs = {{0, "endchar"}, {Sid("A"), "0 0 rmoveto 10 0 rlineto endchar"}};
  const std::string program = font.Build();
  for (size_t cut = 0; cut < program.size(); cut += 7) {
    TPDFType1Decoder decoder;
    TMemoryStream stream(program.substr(0, cut));
    decoder.LoadCFFFromStream(stream);
    RecordingCanvas canvas;
    double rx = 0, ry = 0;
    decoder.RenderToCanvas(rx, ry, canvas, IdentityXForm(), "A", TPDFEncodingVector::peStandard);
    decoder.RenderToCanvas(rx, ry, canvas, IdentityXForm(), "GID:1", TPDFEncodingVector::peStandard);
  }
  // A CharStrings INDEX whose count exceeds the data.
  std::string broken = program;
  const size_t at = broken.find(std::string("\x00\x02\x04", 3), 20);
  ASSERT_NE(at, std::string::npos);
  broken[at] = '\x7F';
  TPDFType1Decoder decoder;
  TMemoryStream stream(broken);
  EXPECT_FALSE(decoder.LoadCFFFromStream(stream));
  EXPECT_EQ(decoder.CharStringCount(), 0);
}

}  // namespace
}  // namespace pdf
