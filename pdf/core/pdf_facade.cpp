#include "pdf/core/pdf_facade.h"

#include <algorithm>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/base/pdf_file_helpers.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/core/objects/pdf_page_renderer_base.h"

namespace pdf {
namespace {

// A file of one empty 612 x 792 page, with offsets that fit its bytes.
std::string StartDocumentBytes() {
  const char* objects[] = {
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n",
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> >>\nendobj\n",
  };
  std::string text = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (const char* o : objects) {
    offsets.push_back(text.size());
    text += o;
  }
  const size_t xref = text.size();
  text += "xref\n0 4\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    text += line;
  }
  text += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return text;
}

}  // namespace

TZerpaPDF::TZerpaPDF() {
  InitGDIPlusSettings(FGDIPlusSettings);
  FTempPath = GetTempFolder();
  auto start = std::make_unique<TPDFDocument>();
  start->SetDecodeMode(FDefaultDecodeMode);
  start->LoadFromBytes(StartDocumentBytes(), u"");
  TPDFDocument* doc = start.get();
  FDocs.push_back(std::move(start));
  SelectDocument(DocumentID(doc));
  SelectPage(1);
}

TZerpaPDF::~TZerpaPDF() = default;

int32_t TZerpaPDF::DocumentID(TPDFDocument* Doc) {
  if (!Doc) return 0;
  auto found = std::find(FIntCasts.begin(), FIntCasts.end(), static_cast<void*>(Doc));
  if (found != FIntCasts.end()) return kIDBase + static_cast<int32_t>(found - FIntCasts.begin());
  FIntCasts.push_back(Doc);
  return kIDBase + static_cast<int32_t>(FIntCasts.size() - 1);
}

TPDFDocument* TZerpaPDF::DocumentOf(int32_t ID) const {
  if ((ID & kIDBase) != kIDBase) return nullptr;
  const size_t index = static_cast<size_t>(ID & 0x7FFFFFF);
  if (index >= FIntCasts.size()) return nullptr;
  // Only documents still held by the facade count.
  for (const auto& doc : FDocs)
    if (doc.get() == FIntCasts[index]) return doc.get();
  return nullptr;
}

int32_t TZerpaPDF::LoadFromFile(std::u16string_view FileName, std::u16string_view Password) {
  FLastErrorCode = 0;
  int32_t result = 0;
  if (WideFileExists(FileName)) {
    try {
      auto stream = CreateWideFileStream(FileName, TZerpaPDFWideFileStream::fmOpenRead | TZerpaPDFWideFileStream::fmShareDenyWrite);
      result = LoadFromStream(*stream, Password);
    } catch (...) {
      FLastErrorCode = kErrorFile;
      result = 0;
    }
  }
  if (result == 1) FSelDoc->SourceFileName = std::u16string(FileName);
  else if (FLastErrorCode == 0) FLastErrorCode = kErrorFile;
  return result;
}

int32_t TZerpaPDF::LoadFromStream(TStream& InStream, std::u16string_view Password) {
  FLastErrorCode = 0;
  auto doc = std::make_unique<TPDFDocument>();
  doc->SetDecodeMode(FDefaultDecodeMode);
  const TZJQLoadResult result = doc->LoadFromStream(InStream, Password);
  if (result == TZJQLoadResult::lrWrongPassword) {
    FLastErrorCode = kErrorPassword;
    return 0;
  }
  if (result != TZJQLoadResult::lrOkay) {
    FLastErrorCode = kErrorFile;
    return 0;
  }
  TPDFDocument* loaded = doc.get();
  FDocs.push_back(std::move(doc));
  SelectDocument(DocumentID(loaded));
  return 1;
}

int32_t TZerpaPDF::SelectDocument(int32_t ID) {
  TPDFDocument* doc = DocumentOf(ID);
  if (!doc) return 0;
  FSelDoc = doc;
  return 1;
}

int32_t TZerpaPDF::SelectPage(int32_t PageNumber) {
  if (!FSelDoc || !FSelDoc->PageTree()) return 0;
  FSelDoc->PageTree()->SetPage(PageNumber);
  return FSelDoc->PageTree()->Page() == PageNumber ? 1 : 0;
}

int32_t TZerpaPDF::SelectedPage() const {
  return FSelDoc && FSelDoc->PageTree() ? FSelDoc->PageTree()->Page() : 0;
}

int32_t TZerpaPDF::PageCount() const { return FSelDoc ? FSelDoc->PageCount() : 0; }

int32_t TZerpaPDF::SetMeasurementUnits(int32_t MeasurementUnits) {
  static constexpr double kFactors[] = {1.0, 25.4 / 72.0, 1.0 / 72.0};
  if (MeasurementUnits < 0 || MeasurementUnits > 2) MeasurementUnits = 0;
  if (FSelDoc) FSelDoc->SetScale(kFactors[MeasurementUnits]);
  return 1;
}

int32_t TZerpaPDF::RenderPageToStream(double DPI, int32_t Page, int32_t Options, TStream& Target) {
  FLastRenderError.clear();
  if (!FSelDoc || !FSelDoc->PageTree()) {
    FLastRenderError = "No document";
    return 0;
  }
  const int32_t selected = SelectedPage();
  const int32_t count = PageCount();
  if (Page > count) Page = count;
  if (Page < 1) Page = count > 0 ? 1 : 0;
  const TZJQOCGStateList view = FSelDoc->GetViewOCGList();
  // The selected page is given back however the render ends.
  struct Reselect {
    TZerpaPDF& Engine;
    int32_t PageNumber;
    ~Reselect() { Engine.SelectPage(PageNumber); }
  } reselect{*this, selected};
  const bool written = FSelDoc->PageTree()->RenderPageToStream(DPI * FRenderScale, Page, Options, FJPEGQuality,
                                                               FGDIPlusSettings, Target, FLastRenderError,
                                                               FRenderCropType, view, FSelDoc->RenderArea);
  return written ? 1 : 0;
}

double TZerpaPDF::PageWidth() const {
  return FSelDoc && FSelDoc->PageTree() ? FSelDoc->PageTree()->PageWidth() * FSelDoc->Scale() : 0.0;
}

double TZerpaPDF::PageHeight() const {
  return FSelDoc && FSelDoc->PageTree() ? FSelDoc->PageTree()->PageHeight() * FSelDoc->Scale() : 0.0;
}

}  // namespace pdf
