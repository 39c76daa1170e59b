// Embedded font programs of a few corpus PDFs against FreeType: Type 1
// (FontFile, split by Length1/2/3), Type1C and CID-keyed CFF (FontFile3):
// glyph names or CIDs, and every glyph's outline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/fonts/charstring_test_oracle.h"
#include "pdf/fonts/type1_decoder.h"

namespace pdf {
namespace {

// One font program stream found in a corpus document, with a label for failure messages.
struct EmbeddedProgram {
  std::string Where;    // file and object number
  TPDFStream* Stream;   // owned by the document
  std::string Subtype;  // of a FontFile3 stream
};

// A PDF from the corpus directory; Loaded stays false when the file cannot be read or does not
// load, and the tests then pass over it, so an absent corpus makes them skip instead of fail.
class CorpusDocument {
 public:
  explicit CorpusDocument(const std::string& Name) {
    const std::filesystem::path path = std::filesystem::path(QUENDRAL_CORPUS_DIR) / Name;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Loads with an empty password; Loaded is set only for lrOkay.
    Loaded = FDocument.LoadFromBytes(std::move(bytes), u"") == TZJQLoadResult::lrOkay;
    FName = Name;
  }
  bool Loaded = false;

  // The font program streams (FontFile or FontFile3) of every font descriptor
  // (which need not carry their /Type).
  std::vector<EmbeddedProgram> Programs(std::string_view Key) {
    // Walks every cross-reference entry instead of following fonts from pages, so a descriptor is
    // found whatever refers to it.
    std::vector<EmbeddedProgram> found;
    for (const TPDFXRefEntry& entry : FDocument.XRefTable()) {
      // Keeps entries that are in use or marked Compact; only those with neither flag are passed
      // over.
      if (!entry.InUse && !entry.Compact) continue;
      auto* dict = PDFObjAs<TPDFDictionary>(FDocument.LookupObject(entry.ObjNum, entry.GenNum));
      if (dict == nullptr) continue;
      // Any dictionary with a stream under Key counts, whatever its type.
      auto* stream = PDFObjAs<TPDFStream>(dict->FindValueByKeyName(Key, true));
      if (stream == nullptr) continue;
      found.push_back({FName + " object " + std::to_string(entry.ObjNum), stream,
                       stream->Dictionary()->StringValue("Subtype")});
    }
    return found;
  }

 private:
  TPDFDocument FDocument;
  std::string FName;
};

// Returns the number of glyphs compared; a program FreeType cannot open records a failure and
// returns 0, so it adds to no count.
int CompareProgram(TPDFType1Decoder& Decoder, const std::string& Data, const std::string& Where) {
  testing::FreeTypeLibrary library;
  testing::FacePtr face = testing::OpenFace(library.Get(), Data);
  if (!face) {
    ADD_FAILURE() << Where << ": FreeType cannot open it";
    return 0;
  }
  int compared = 0;
  for (int gid = 0; gid < Decoder.CharStringCount(); ++gid) {
    const std::string name = Decoder.GetCharStringName(gid);
    FT_UInt index = static_cast<FT_UInt>(gid);
    // A CID-keyed glyph's name must be "CID:" plus the CID FreeType gives for the same glyph
    // index, and that CID is then FreeType's index; a Type 2 font keyed by names compares names at
    // the same index; a Type 1 glyph is found in FreeType by its name.
    if (Decoder.IsCIDFont()) {
      FT_UInt cid = 0;
      EXPECT_EQ(FT_Get_CID_From_Glyph_Index(face.get(), index, &cid), 0);
      EXPECT_EQ(name, "CID:" + std::to_string(cid)) << Where;
      index = cid;
    } else if (Decoder.CharStringType() == 2) {
      char theirs[256] = {};
      FT_Get_Glyph_Name(face.get(), index, theirs, sizeof theirs);
      EXPECT_EQ(name, theirs) << Where << " glyph " << gid;
    } else {
      index = FT_Get_Name_Index(face.get(), name.c_str());
    }
    bool ok = false;
    const testing::Outline expected = testing::FreeTypeOutline(face.get(), index, ok);
    // Glyphs that FreeType gives no outline for are passed over and not counted.
    if (!ok) continue;
    bool found = false;
    // FreeType maps a FontMatrix other than the usual one into its em, as drawing does.
    const TPDFXForm& matrix = Decoder.FontMatrix();
    // Non-CID glyphs are asked for as "GID:" plus the position, which FindGlyph resolves to that
    // position when no glyph bears the name; the matrix is passed only when the decoder reports an
    // unusual one, and the last argument says whether the charstrings are Type 1.
    const testing::Outline ours = testing::ShapeOutline(Decoder.GlyphShape(Decoder.IsCIDFont() ? name : "GID:" + std::to_string(gid), found), true,
                                                        Decoder.HasUsualFontMatrix() ? nullptr : &matrix,
                                                        Decoder.CharStringType() == 1);
    EXPECT_EQ(testing::CompareOutlines(ours, expected, 0.01), "") << Where << " " << name;
    ++compared;
  }
  return compared;
}

// A font counts once at least one of its glyphs was compared, and it counts as CID-keyed or as
// keyed by names.
TEST(CharstringCorpus, CIDKeyedAndType1CProgramsEqualFreeType) {
  int cidFonts = 0, nameFonts = 0;
  for (const char* file : {"pdfjs/text_clip_cff_cid.pdf", "pdfjs/issue9534_reduced.pdf", "pdfjs/bug1918115.pdf",
                           "pdfjs/issue5084.pdf", "pdfjs/issue7492.pdf"}) {
    CorpusDocument document(file);
    if (!document.Loaded) continue;
    for (const EmbeddedProgram& program : document.Programs("FontFile3")) {
      // Other FontFile3 subtypes are not CFF programs and are passed over.
      if (program.Subtype != "CIDFontType0C" && program.Subtype != "Type1C") continue;
      // FreeType gets the decoded bytes, while the decoder reads the stream itself.
      const std::string data = program.Stream->GetDecodedStream();
      TPDFType1Decoder decoder;
      ASSERT_TRUE(decoder.LoadCFFFromPDFStream(program.Stream)) << program.Where;
      if (CompareProgram(decoder, data, program.Where) > 0) ++(decoder.IsCIDFont() ? cidFonts : nameFonts);
    }
  }
  // No font compared at all means the corpus files are absent; otherwise both kinds must have been
  // seen.
  if (cidFonts + nameFonts == 0) GTEST_SKIP() << "the corpus is not available";
  EXPECT_GT(cidFonts, 0);
  EXPECT_GT(nameFonts, 0);
}

TEST(CharstringCorpus, Type1FontFilesEqualFreeType) {
  int fonts = 0;
  for (const char* file : {"real/026-latex-multicolumn_multicolumn.pdf", "pdfjs/tracemonkey.pdf"}) {
    CorpusDocument document(file);
    if (!document.Loaded) continue;
    for (const EmbeddedProgram& program : document.Programs("FontFile")) {
      TPDFType1Decoder decoder;
      // The PFB is loaded first, then the font dictionary and then the encrypted portion, each
      // step required before glyphs exist.
      ASSERT_TRUE(decoder.LoadPFBFromPDFStream(program.Stream)) << program.Where;
      ASSERT_TRUE(decoder.DecodeFontDict()) << program.Where;
      ASSERT_TRUE(decoder.DecodeEncryptedPortion()) << program.Where;
      if (CompareProgram(decoder, program.Stream->GetDecodedStream(), program.Where) > 0) ++fonts;
    }
  }
  if (fonts == 0) GTEST_SKIP() << "the corpus is not available";
  // The two documents together must give more than 10 fonts with compared glyphs.
  EXPECT_GT(fonts, 10);
}

}  // namespace
}  // namespace pdf
