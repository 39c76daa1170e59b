// The decoder against command-line oracles on the corpus: lossless images
// against pdfimages, JPEG data against djpeg, written PNGs under pngfix, and
// inline images against the sizes pdfimages lists.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "pdf/core/objects/pdf_document.h"
#include "pdf/images/image_test_util.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_jpeg_image.h"
#include "pdf/images/pdf_page_images.h"

namespace pdf {
namespace {

using namespace image_testing;

std::string CorpusDir() {
  const char* dir = std::getenv("QUENDRAL_CORPUS_DIR");
  return dir && *dir ? dir : QUENDRAL_CORPUS_DIR;
}

// One row of "pdfimages -list".
struct ListedImage {
  int page = 0, num = 0, width = 0, height = 0, comp = 0, bpc = 0, object = 0;
  std::string type, color, enc;
  bool isInline = false;
};

std::vector<ListedImage> ListImages(const std::string& file) {
  // Listings are kept for the run: poppler takes a while to start.
  static std::map<std::string, std::vector<ListedImage>> listings;
  if (auto it = listings.find(file); it != listings.end()) return it->second;
  std::vector<ListedImage>& rows = listings[file];
  std::istringstream in(RunCommand("pdfimages -list " + Quote(file) + " 2>/dev/null"));
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    if (++lineNo <= 2) continue;
    std::istringstream f(line);
    ListedImage r;
    std::string interp, object;
    f >> r.page >> r.num >> r.type >> r.width >> r.height >> r.color >> r.comp >> r.bpc >> r.enc >> interp >> object;
    if (!f) continue;
    r.isInline = object == "[inline]";
    r.object = r.isInline ? 0 : std::atoi(object.c_str());
    rows.push_back(r);
  }
  return rows;
}

std::string LastFilter(TPDFStream* stream) {
  TPDFObject* filter = stream->Dictionary()->FindValueByKeyName("Filter", true);
  if (auto* array = PDFObjAs<TPDFArray>(filter)) filter = PDFResolve(array->GetItem(array->Count() - 1));
  const auto* name = PDFObjAs<TPDFName>(filter);
  return name ? name->Name() : std::string();
}

// A device colour space, or Indexed over one.
bool DeviceColorSpace(TPDFObject* space, int depth) {
  space = PDFResolve(space);
  if (const auto* name = PDFObjAs<TPDFName>(space))
    return name->Name() == "DeviceGray" || name->Name() == "DeviceRGB" || name->Name() == "DeviceCMYK";
  const auto* array = PDFObjAs<TPDFArray>(space);
  const auto* family = array ? PDFObjAs<TPDFName>(PDFResolve(array->GetItem(0))) : nullptr;
  return depth == 0 && family && family->Name() == "Indexed" && DeviceColorSpace(array->GetItem(1), 1);
}

struct LoadedDocument {
  TPDFDocument doc;
  bool ok = false;
  explicit LoadedDocument(const std::string& path) {
    ok = doc.LoadFromBytes(ReadFile(path), u"") == TZJQLoadResult::lrOkay;
  }
};

std::vector<std::string> CorpusFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(CorpusDir() + "/" + folder, ec))
    if (e.path().extension() == ".pdf") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The folders the oracle sweeps read: "real" unless QUENDRAL_IMAGE_ORACLE_FOLDERS
// names others (space-separated), for manual runs over the whole corpus.
std::vector<std::string> SweepFiles() {
  const char* env = std::getenv("QUENDRAL_IMAGE_ORACLE_FOLDERS");
  std::istringstream folders(env && *env ? env : "real");
  std::vector<std::string> files;
  std::string folder;
  while (folders >> folder)
    for (std::string& f : CorpusFiles(folder)) files.push_back(std::move(f));
  return files;
}

class ImageOracles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (CorpusFiles("real").empty()) GTEST_SKIP() << "no corpus";
    for (const char* tool : {"pdfimages", "djpeg", "pngfix"})
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
};

// The image XObjects of a document's pages (each once), by object number.
std::map<int32_t, TPDFStream*> ImageStreams(TPDFDocument& doc) {
  std::map<int32_t, TPDFStream*> streams;
  TPDFPageImageWalker walker(doc, [&](const TPDFPageImage& image) {
    if (image.ObjNum > 0) streams[image.ObjNum] = PDFObjAs<TPDFStream>(doc.LookupObject(image.ObjNum));
  });
  walker.LoadImages = false;
  walker.All();
  return streams;
}

TEST_F(ImageOracles, LosslessGreyRGBAndIndexedImagesEqualPdfimages) {
  int compared = 0;
  for (const std::string& file : SweepFiles()) {
    LoadedDocument loaded(file);
    if (!loaded.ok) continue;
    // Images of device colours without a codec (poppler converts CIE-based and ICC colours).
    std::set<int32_t> candidates;
    for (const auto& [obj, stream] : ImageStreams(loaded.doc)) {
      const std::string last = LastFilter(stream);
      if (stream && last != "DCTDecode" && last != "CCITTFaxDecode" && last != "JBIG2Decode" && last != "JPXDecode" &&
          DeviceColorSpace(stream->Dictionary()->FindValueByKeyName("ColorSpace", true), 0))
        candidates.insert(obj);
    }
    if (candidates.empty()) continue;
    std::vector<ListedImage> wanted;
    for (const ListedImage& r : ListImages(file))
      if (!r.isInline && r.type == "image" && candidates.count(r.object) &&
          (r.color == "gray" || r.color == "rgb" || r.color == "index") &&
          (r.bpc == 1 || r.bpc == 2 || r.bpc == 4 || r.bpc == 8))
        wanted.push_back(r);
    if (wanted.empty()) continue;
    ScratchDir dir;
    // Files whose image data poppler finds damaged are no oracle.
    if (RunCommand("pdfimages -png " + Quote(file) + " " + Quote(dir.File("img")) + " 2>&1").find("Error") !=
        std::string::npos)
      continue;
    for (const ListedImage& r : wanted) {
      SCOPED_TRACE(file + " object " + std::to_string(r.object));
      char name[32];
      std::snprintf(name, sizeof name, "img-%03d.png", r.num);
      TBitmap expected;
      ASSERT_TRUE(LoadPng(dir.File(name), expected));
      TPDFImageDecoder decoder;
      decoder.LoadFromPDFStream(PDFObjAs<TPDFStream>(loaded.doc.LookupObject(r.object)));
      ASSERT_TRUE(decoder.ValidImage());
      ASSERT_NE(decoder.Bitmap(), nullptr);
      // Palettes over CMYK are converted by each program's own CMYK conversion.
      if (decoder.IndexedBaseColorSpace() == "DeviceCMYK") continue;
      EXPECT_EQ(CountDifferences(As24(*decoder.Bitmap()), expected), 0);
      ++compared;
    }
  }
  EXPECT_GE(compared, 4);
}

TEST_F(ImageOracles, JPEGDataDecodesLikeDjpegWithTheIntegerTransform) {
  int compared = 0;
  ScratchDir dir;
  for (const std::string& file : SweepFiles()) {
    LoadedDocument loaded(file);
    if (!loaded.ok) continue;
    for (const auto& [obj, stream] : ImageStreams(loaded.doc)) {
      if (!stream || LastFilter(stream) != "DCTDecode") continue;
      SCOPED_TRACE(file + " object " + std::to_string(obj));
      // The JPEG data: the stream through the filters before DCTDecode.
      const std::string jpeg = stream->GetDecodedStream();
      TJPEGData header;
      try {
        header = ReadJPEGHeader(jpeg);
      } catch (const EJPEGError&) {
        continue;
      }
      if (header.Components != 1 && header.Components != 3) continue;
      WriteFile(dir.File("in.jpg"), jpeg);
      TBitmap expected, ours;
      if (!LoadPnm(RunCommand("djpeg -dct int -pnm " + Quote(dir.File("in.jpg")) + " 2>/dev/null"), expected))
        continue;  // data djpeg gives up on
      DecodeJPEG(Bytes(jpeg), TJPEGDecodeOptions{}, ours);
      EXPECT_EQ(CountDifferences(As24(ours), expected), 0);

      // The decoder's bitmap is the same when the image is drawn at its JPEG size.
      TPDFImageDecoder decoder;
      decoder.IgnoreICCProfiles = true;
      decoder.LoadFromPDFStream(stream);
      ASSERT_NE(decoder.Bitmap(), nullptr);
      const std::string space = decoder.ColorSpace();
      if (decoder.Width() == expected.Width() && decoder.Height() == expected.Height() &&
          (space == "DeviceRGB" || space == "DeviceGray")) {
        EXPECT_EQ(CountDifferences(As24(*decoder.Bitmap()), expected), 0);
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 5);
}

TEST_F(ImageOracles, WrittenImagesPassPngfix) {
  ScratchDir dir;
  int written = 0;
  for (const char* name : {"real/011-google-doc-document_google-doc-document.pdf", "real/023-cmyk-image_cmyk-image.pdf",
                           "real/008-reportlab-inline-image_inline-image.pdf", "pdfjs/issue8823.pdf",
                           "real/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf"}) {
    LoadedDocument loaded(CorpusDir() + "/" + name);
    if (!loaded.ok) continue;
    TPDFPageImageWalker walker(loaded.doc, [&](const TPDFPageImage& image) {
      if (!image.Decoder) return;
      const std::string png = DecodedImageToPNG(*image.Decoder, 0x0000FF);
      if (png.empty()) return;
      const std::string path = dir.File("out" + std::to_string(++written) + ".png");
      WriteFile(path, png);
      int status = -1;
      RunCommand("pngfix " + Quote(path) + " >/dev/null 2>&1", &status);
      EXPECT_EQ(status, 0) << name << " page " << image.Page << " object " << image.ObjNum;
    });
    walker.All();
  }
  EXPECT_GT(written, 10);
}

TEST_F(ImageOracles, InlineImagesDecodeToTheSizesPdfimagesLists) {
  int compared = 0;
  for (const char* name :
       {"real/008-reportlab-inline-image_inline-image.pdf", "pdfjs/issue8823.pdf", "pdfjs/bug1795263.pdf",
        "pdfjs/images_1bit_grayscale.pdf", "damaged/inline-images.pdf", "damaged/large-inline-image.pdf",
        "damaged/nested-form-xobjects-inline-images.pdf", "damaged/inline-image-colorspace-lookup.pdf"}) {
    const std::string file = CorpusDir() + "/" + name;
    SCOPED_TRACE(name);
    // Sizes per page, in any order (forms are walked after the page's content here).
    std::map<int, std::multiset<std::pair<int, int>>> expected, found;
    for (const ListedImage& r : ListImages(file))
      if (r.isInline)
        expected[r.page].insert({r.width, r.height});
    LoadedDocument loaded(file);
    ASSERT_TRUE(loaded.ok);
    TPDFPageImageWalker walker(loaded.doc, [&](const TPDFPageImage& image) {
      if (image.InlineIndex == 0 || !image.Decoder || !image.Decoder->ValidImage()) return;
      const TBitmap* b = image.Decoder->Bitmap();
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->Width(), image.Decoder->Width());
      EXPECT_EQ(b->Height(), image.Decoder->Height());
      found[image.Page].insert({b->Width(), b->Height()});
    });
    walker.All();
    EXPECT_EQ(found, expected);
    for (const auto& [page, sizes] : found) compared += int(sizes.size());
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace pdf
