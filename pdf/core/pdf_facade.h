#pragma once
// The one class through which the program uses the PDF engine: a list of
// loaded documents with one selected, integer results with a last-error code,
// page selection and page sizes in the caller's unit, and the rendering
// defaults the page renderer reads.
//
// Documents are named by 32-bit IDs from a handle table: the ID of an object
// is its position in the table plus 0x58000000.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/gdiplus_settings.h"

namespace pdf {

class TPDFDocument;
class TStream;

class TZerpaPDF {
 public:
  static constexpr int32_t kIDBase = 0x58000000;
  static constexpr int32_t kErrorFile = 401;      // missing, unreadable or unparsable file
  static constexpr int32_t kErrorPassword = 404;  // no acceptable password

  // A facade with a start document of one empty 612 x 792 page, selected.
  TZerpaPDF();
  virtual ~TZerpaPDF();
  TZerpaPDF(const TZerpaPDF&) = delete;
  TZerpaPDF& operator=(const TZerpaPDF&) = delete;

  // Loads a file (or stream) as a new selected document: 1 on success, 0 on
  // failure with LastErrorCode 401 or 404. A failed load changes nothing.
  int32_t LoadFromFile(std::u16string_view FileName, std::u16string_view Password);
  int32_t LoadFromStream(TStream& InStream, std::u16string_view Password);
  int32_t LastErrorCode() const { return FLastErrorCode; }

  // 1 when DocumentID names a document of this facade, which is then selected.
  int32_t SelectDocument(int32_t DocumentID);
  // 1 when the page tree's current page afterwards equals PageNumber.
  int32_t SelectPage(int32_t PageNumber);
  int32_t SelectedPage() const;
  int32_t PageCount() const;
  // 0 points, 1 millimetres, 2 inches; other values count as 0. Always 1.
  int32_t SetMeasurementUnits(int32_t MeasurementUnits);
  double PageWidth() const;
  double PageHeight() const;

  // The ID of a document (appended to the handle table when new; 0 for null)
  // and the document of an ID (null when it names none).
  int32_t DocumentID(TPDFDocument* Doc);
  TPDFDocument* DocumentOf(int32_t ID) const;
  TPDFDocument* SelectedDocument() const { return FSelDoc; }
  size_t DocumentCount() const { return FDocs.size(); }

  // Renders page Page (clamped to 1..PageCount) of the selected document at
  // DPI x FRenderScale into Target at its position; Options 0 writes a BMP
  // file whose two resolution fields hold Trunc(DPI x 1000 / 25.4). The
  // page selected before stays selected, also when the call raises.
  // FLastRenderError is cleared and then receives the renderer's error text
  // (a broken content stream still gives 1 and a picture of what was
  // drawn). 1 when the output was written; 0 with FLastRenderError set when
  // no page renderer is registered (pdf_page_renderer_base.h) or writing
  // failed. Failures outside the page content (an absurd bitmap size, for
  // example) raise a std::exception.
  int32_t RenderPageToStream(double DPI, int32_t Page, int32_t Options, TStream& Target);

  // Rendering defaults read by the page renderer.
  TGDIPlusSettings FGDIPlusSettings;
  int32_t FJPEGQuality = 75;
  double FRenderScale = 1.0;
  int32_t FRenderCropType = 2;
  std::string FLastRenderError;
  std::u16string FTempPath;
  int32_t FDefaultDecodeMode = 2;

 private:
  std::vector<std::unique_ptr<TPDFDocument>> FDocs;
  TPDFDocument* FSelDoc = nullptr;
  int32_t FLastErrorCode = 0;
  std::vector<void*> FIntCasts;  // the handle table; never shrinks
};

// The class the program instantiates; it adds nothing.
class TVelcaniPDFLibrary1311 : public TZerpaPDF {};

}  // namespace pdf
