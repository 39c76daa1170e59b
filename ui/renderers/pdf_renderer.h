// Renders the first page of a one-page PDF file through the program's PDF
// engine into a screen picture: fitted and centred in a destination
// rectangle (the page preview), or at a zoom named in the presentation
// view's zoom list ("25%" ... "400%", "Seitenbreite", "Seitenhöhe").
//
// The page is rendered straight at the resolution that gives the wanted
// size; the rendered picture is never scaled afterwards, only centred (and
// cut where it is larger than the destination).
//
// One renderer serves one page: create it, loadFromFile, set the
// properties, read bitmap() (or call renderPage), drop it.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <QImage>
#include <QString>

#include "ui/renderers/jpg_renderer.h"

namespace pdf {
class TVelcaniPDFLibrary1311;
}

namespace ui {

// A page that cannot be rendered: its size cannot be read, the engine gave
// no picture, or the picture would be unreasonably large.
class EPDFRenderException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPDFRenderer {
 public:
  // Millimetres to pixels at 100 dots per inch, as the fit has always
  // computed it (a little more than 100 / 25.4).
  static constexpr double kPixelsPerMm = 3.93898;
  // Rendered pages larger than this many pixels are refused.
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;

  TPDFRenderer();
  virtual ~TPDFRenderer();
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;

  // 1 when the engine loaded the file (with an empty password), else 0.
  int loadFromFile(const QString& fn);
  // Selects page 1 and reads its size in millimetres; true when both sides
  // are positive. False while no file was loaded (the engine's empty start
  // document does not count).
  bool getPageProperties();

  // A new ARGB32 picture of destWidth x destHeight holding the page fitted
  // and centred. Throws EPDFRenderException.
  QImage bitmap();
  // Renders at the zoom the text names into *toImage (which takes the
  // rendered page at its own size; it is emptied first). True when a
  // picture was set. Throws EPDFRenderException.
  bool renderPage(QImage* toImage, const QString& strProzent);

  uint32_t borderColor() const { return fBorderColor; }  // TColor; 0x1FFFFFFF none
  void setBorderColor(uint32_t color) { fBorderColor = color; }
  TColor32 bgColor() const { return fBackgroundColor; }
  void setBgColor(TColor32 color) { fBackgroundColor = color; }
  int32_t destWidth() const { return fDestWidth; }
  void setDestWidth(int32_t width) { fDestWidth = width; }
  int32_t destHeight() const { return fDestHeight; }
  void setDestHeight(int32_t height) { fDestHeight = height; }
  // Page size in millimetres (read from the document on first use).
  double docWidth();
  double docHeight();
  // The resolution of the last rendering in dots per inch.
  double zoomFaktor() const { return fZoomFaktor; }
  const QString& fileName() const { return fPDFFileName; }

  // The zoom that fits a page of w x h millimetres into W x H pixels: by
  // the width when the page is relatively wider, else by the height.
  static double fitZoom(double w, double h, int W, int H);
  // The zoom a text of the zoom list names, for a page of w x h millimetres
  // and a destination of W x H pixels; 1.0 for a text it does not know.
  static double zoomOf(const QString& text, double w, double h, int W, int H);
  // The resolution passed to the engine: the zoom rounded to a whole number,
  // halves to the even neighbour.
  static double resolutionOf(double zoom);

 protected:
  // The page rendered by the engine as the bytes of a BMP file; empty when
  // the engine gave nothing.
  virtual std::string renderPageBmp(double dpi);

 private:
  QImage renderAt(double zoom);

  std::unique_ptr<pdf::TVelcaniPDFLibrary1311> fPDFLib;
  QString fPDFFileName;
  bool fLoaded = false;
  double fDocWidth = 0;
  double fDocHeight = 0;
  uint32_t fBorderColor = 0x1FFFFFFF;
  TColor32 fBackgroundColor = kOpaqueWhite;
  int32_t fDestWidth = 1024;
  int32_t fDestHeight = 768;
  double fZoomFaktor = 1.0;
};

}  // namespace ui
