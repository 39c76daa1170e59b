// Outlines of installed fonts as vector contours: the converter asks
// fontconfig for the font file of a family and style, loads the character's
// outline with FreeType (unhinted) and turns it into contours of straight
// lines and cubic Bezier curves. Quadratic segments become cubics with the
// same shape; cubic segments (CFF-flavoured fonts) are kept as they are.
//
// Sizes: the font size is in points of a 96 DPI screen, so a size of 750
// gives an em of 1000 pixels. Coordinates are those pixels relative to the
// glyph origin, y growing upwards. A contour is not closed explicitly beyond
// what the outline itself holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pdf {

struct TDPoint {
  double X = 0, Y = 0;
};

struct TFontLine {
  TDPoint EndPoint;
};

struct TFontSpline {
  TDPoint ControlA, ControlB, EndPoint;
};

// One item of a contour: a line (IsSpline false: only EndPoint is set) or a cubic curve.
struct TFontCurve {
  bool IsSpline = false;
  TDPoint ControlA, ControlB, EndPoint;
};

class TFontCurveCollection {
 public:
  // Starts a contour at the point; AddLine and AddCurve append to the last
  // contour and are ignored before the first NewPart.
  void NewPart(double StartX, double StartY);
  void AddLine(double EndX, double EndY);
  void AddCurve(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY);
  void Clear();

  const std::vector<TDPoint>& StartPoints() const { return FStartPoints; }
  const std::vector<std::vector<TFontCurve>>& Parts() const { return FParts; }

 private:
  std::vector<TDPoint> FStartPoints;
  std::vector<std::vector<TFontCurve>> FParts;
};

// The font whose outlines are read.
struct TConverterFont {
  std::string Name = "Arial";
  double Size = 28;  // points at 96 DPI
  bool Bold = false;
  bool Italic = false;
  int Charset = 1;  // Windows character set: 128 Japanese, 129 Korean, 134 and 136 Chinese
};

class TTTFToVectorConverter {
 public:
  static constexpr double kScreenDPI = 96;

  TTTFToVectorConverter();
  ~TTTFToVectorConverter();
  TTTFToVectorConverter(const TTTFToVectorConverter&) = delete;
  TTTFToVectorConverter& operator=(const TTTFToVectorConverter&) = delete;

  const TConverterFont& Font() const { return FFont; }
  // Copies the font's attributes; the face is looked up again at the next use.
  void SetFont(const TConverterFont& Value);
  // The fontconfig configuration (FcConfig*) to resolve families with. Not
  // owned. Without one, each face lookup loads the default configuration
  // (FONTCONFIG_FILE or the system's), which costs milliseconds: callers
  // that make many converters pass theirs.
  void SetFontConfig(void* Config);

  // Appends the contours of the character (a Unicode code point, not a glyph
  // index) and sets CharWidth to its rounded advance. Nothing is appended
  // when the font cannot be found or the character has no outline.
  void GetCharacterGlyphs(int CharCode);
  void Clear() { FCurveCollection.Clear(); }

  const TFontCurveCollection& CurveCollection() const { return FCurveCollection; }
  int CharWidth() const { return FCharWidth; }
  // The font file the face was loaded from (empty before the first use or when none was found).
  const std::string& FontFile() const { return FFontFile; }

 private:
  bool EnsureFace();

  struct Face;
  TConverterFont FFont;
  TFontCurveCollection FCurveCollection;
  int FCharWidth = 0;
  void* FConfig = nullptr;
  std::string FFontFile;
  std::unique_ptr<Face> FFace;
  bool FFaceTried = false;
};

}  // namespace pdf
