#pragma once
// TPDFType3Rasterizer: the glyphs of a Type 3 font, each a small content
// stream (a glyph procedure) named in the font's CharProcs dictionary.
//
// The text showing draws Type 3 glyphs itself: it takes a glyph's procedure
// with GetCharProc, applies FontMatrix and runs the procedure through the
// page's content interpreter with the font dictionary (Type3FontDict) as
// the owner of its resources, between EnterGlyph and LeaveGlyph, so that a
// procedure that shows text in its own font ends instead of recursing.
//
// RenderToCanvas completes the rasterizer interface for callers that hold
// only a TPDFFontRasterizer: a reduced interpreter that knows the path
// operators m, l, c, h and f, the matrix operator cm and inline images
// (BI ... EI, decoded once per image and cached); every other operator is
// read as an operand and ignored, so "re" and "f*" draw nothing.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/fonts/font_rasterizer.h"

namespace pdf {

class TPDFImageDecoder;

class TPDFType3Rasterizer : public TPDFFontRasterizer {
 public:
  TPDFType3Rasterizer();
  ~TPDFType3Rasterizer() override;

  // Reads FontMatrix (an array of exactly six elements; each number
  // replaces its identity entry) and CharProcs: every entry's glyph name
  // with its procedure text, decoded when the value is a reference to a
  // stream (between the decrypt hooks), empty otherwise. False (a font
  // without glyphs) when CharProcs is no dictionary. Dict must outlive the
  // rasterizer.
  bool LoadFromPDFDict(TPDFDictionary* Dict);

  // The procedure text of the glyph named exactly CharName; empty when the
  // font has no such glyph.
  std::string GetCharProc(std::string_view CharName) const;
  bool HasCharProc(std::string_view CharName) const;
  int CharProcCount() const { return static_cast<int>(FCharProcs.size()); }

  TPDFDictionary* Type3FontDict() const { return FDict; }
  // The font's FontMatrix; identity until loaded.
  TPDFXForm FontMatrix = IdentityXForm();
  // The colour of stencil masks drawn by RenderToCanvas (0x00BBGGRR).
  TColor FillColor = 0;

  // The page interpreter runs at most one glyph procedure of this font at
  // a time: EnterGlyph is false while one runs (the procedure shows text in
  // its own font), and the caller then draws nothing for that glyph.
  bool EnterGlyph();
  void LeaveGlyph();

  // Draws the glyph with the reduced interpreter, every point mapped by
  // the translation (RX, RY) and then Mat: a new path, the procedure's
  // paths filled where it says f, its inline images painted (only on a
  // TPDFPicasso canvas). True when the font has the glyph.
  bool RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      std::string_view CharName, TPDFEncodingVector Enc) override;
  // Always 1: the text showing applies FontMatrix itself.
  double FontMatrixScaling() const override { return 1.0; }
  TPDFRasterizerKind Kind() const override { return TPDFRasterizerKind::rkType3; }

  // Inline images decoded so far, for tests and diagnostics.
  size_t CachedImageCount() const { return FImages.size(); }

 private:
  struct TCachedImage {
    std::unique_ptr<TPDFImageDecoder> Decoder;
    size_t ResumeAt = 0;  // the reading position after the image
  };

  int Find(std::string_view CharName) const;

  TPDFDictionary* FDict = nullptr;
  std::vector<std::pair<std::string, int>> FCharNames;  // sorted by name; procedure index
  std::vector<std::string> FCharProcs;
  // Decoded inline images by glyph name and position of their BI.
  std::unordered_map<std::string, TCachedImage> FImages;
  int FGlyphDepth = 0;
};

}  // namespace pdf
