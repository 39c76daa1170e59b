// One pattern or shading of a page, read from its PDF dictionary and
// prepared for painting by the canvas:
//  - a tiling pattern (PatternType 1): tiling type, paint type, normalised
//    bounding box, steps and matrix; the renderer renders the cell into
//    TileImage (a drawing image, kept as its surface) and sets TileScale;
//    a tile may instead be given as TileImageData (an encoded image);
//  - a shading pattern (PatternType 2) or a bare shading dictionary (the
//    shading of the sh operator, recognised by its ShadingType):
//      axial (2) and radial (3): evenly spaced colour stops sampled from the
//        shading's function over its Domain, the coordinates and the Extend flags;
//      function-based (1) and the meshes (4 to 7): a list of patches (Coons
//        patches; triangles have three sides) with RGB corner colours, in
//        shading space.
//
// Colours are converted to RGB through the pattern's colour manager: device
// spaces, CalGray/CalRGB, Lab, ICCBased (profile, Alternate or N), and for
// axial and radial shadings also Separation and DeviceN. Stop colours are
// clamped to 0..1.
//
// Limits: at most kMaxStops stops (a function asking for fewer than two
// gives two), kMaxPatches patches, kMaxMeshData bytes of mesh data. A
// pattern that cannot be read keeps the kind ptUnknown; nothing is reported.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/canvas/pdf_color_spaces.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf {

namespace gfx {
class Image;
}

// The painting kind.
enum class TZJQPatternType { ptUnknown, ptAxial, ptRadial, ptColorTile, ptFunctionBased, ptMesh };
// The PDF pattern type.
enum class TZJQPDFPatternType { ptNone, ptTiling, ptShading };
enum class TZJQPatternModel { pmUnknown, pmVJXR };

// A patch of a shading in shading space: the four sides as cubic curves
// through 12 points (P[0] the first corner, then 3 points per side,
// clockwise back to the first), and the colours of the four corners P[0],
// P[3], P[6], P[9]. A triangle uses P[0], P[3], P[6] with straight sides
// and three colours.
struct TZJQMeshPatch {
  bool Triangle = false;
  std::array<double, 24> P{};  // x, y of 12 points
  std::array<TPDFRGBColor, 4> C{};
};

class TZJQPattern {
 public:
  static constexpr int kMaxStops = 1024;
  static constexpr size_t kMaxPatches = 65536;
  static constexpr size_t kMaxMeshData = 16u << 20;
  static constexpr int kFunctionGrid = 16;  // patches per side of a function-based shading

  explicit TZJQPattern(TPDFColorManager* ColorManager) : FColorManager(ColorManager) {}

  // Reads the pattern; Stream and StreamRef are the pattern's stream and its
  // reference when the pattern object is a stream, else null.
  void Populate(TPDFDictionary* Source, TPDFStream* Stream = nullptr, TPDFIndRef* StreamRef = nullptr);

  TZJQPatternModel Model() const { return TZJQPatternModel::pmUnknown; }
  TPDFDictionary* SourceDict() const { return FSource; }
  TZJQPatternType PatternType() const { return FPatternType; }
  TZJQPDFPatternType PDFPatternType() const { return FPDFPatternType; }
  void SetPDFPatternType(TZJQPDFPatternType Value) { FPDFPatternType = Value; }
  TPDFColorManager* ColorManager() const { return FColorManager; }

  // Box number 0..3 (x1, y1, x2, y2); 0 for any other index.
  double GetBBox(int Index) const { return Index >= 0 && Index < 4 ? FBBox[Index] : 0; }
  // 0 XStep, 1 YStep; 1 for any other index.
  double GetStep(int Index) const { return Index == 0 ? FXStep : Index == 1 ? FYStep : 1; }
  // Matrix number 0..5 (a b c d e f); 0 for any other index.
  double GetMatrix(int Index) const { return Index >= 0 && Index < 6 ? FPatternMatrix[Index] : 0; }
  // Coordinate 0..5 (axial x0 y0 x1 y1; radial x0 y0 r0 x1 y1 r1); 0 otherwise.
  double GetCoords(int Index) const { return Index >= 0 && Index < 6 ? FCoords[Index] : 0; }
  int GetRGBCount() const { return static_cast<int>(FRGBList.size()); }
  // Component Index (0 red, 1 green, 2 blue) of stop Part; 0 out of range.
  double GetRGB(int Part, int Index) const;
  int GetPaintType() const { return FPaintType; }
  // Whether the shading continues beyond its start (0) or end (1).
  bool GetExtend(int Index) const { return Index >= 0 && Index < 2 && FExtend[Index]; }
  const std::vector<TZJQMeshPatch>& Patches() const { return FPatches; }
  // The shading's BBox (x1, y1, x2, y2, normalised, in shading space): the
  // shading paints only inside it. False when the shading has none.
  bool GetShadingBox(double (&Box)[4]) const {
    std::copy(std::begin(FShadingBox), std::end(FShadingBox), Box);
    return FHasShadingBox;
  }

  // Changing the tile data drops the decoded tile kept with it.
  std::vector<uint8_t>& TileImageData() {
    FTileImage.reset();
    return FTileImageData;
  }
  const std::vector<uint8_t>& TileImageData() const { return FTileImageData; }
  // The tile image: set by the renderer, or decoded from TileImageData by
  // the canvas and kept for the next brush (a large tile is decoded once,
  // not for every fill).
  std::shared_ptr<gfx::Image>& TileImage() { return FTileImage; }
  double TileScale() const { return FTileScale; }
  void SetTileScale(double Value) { FTileScale = Value; }

  TPDFFindObjectEvent OnFindObject;
  TPDFCryptStreamEvent OnDecrypt, OnEncrypt;

 private:
  void ReadTiling(TPDFDictionary* Dict);
  void ReadShading(TPDFObject* ShadingObject);
  void ReadShadingBox(TPDFDictionary* Dict);
  void ReadAxialOrRadial(TPDFDictionary* Dict, int Type);
  void ReadFunctionBased(TPDFDictionary* Dict);
  void ReadMesh(TPDFDictionary* Dict, TPDFStream* Stream, int Type);

  TPDFColorManager* FColorManager;
  TPDFDictionary* FSource = nullptr;
  TZJQPatternType FPatternType = TZJQPatternType::ptUnknown;
  TZJQPDFPatternType FPDFPatternType = TZJQPDFPatternType::ptNone;
  double FPatternMatrix[6] = {1, 0, 0, 1, 0, 0};
  std::vector<uint8_t> FTileImageData;
  std::shared_ptr<gfx::Image> FTileImage;
  double FCoords[6] = {0, 0, 0, 0, 0, 0};
  std::vector<TPDFRGBColor> FRGBList;
  bool FExtend[2] = {false, false};
  std::vector<TZJQMeshPatch> FPatches;
  bool FHasShadingBox = false;
  double FShadingBox[4] = {0, 0, 0, 0};
  double FBBox[4] = {0, 0, 0, 0};
  double FXStep = 0, FYStep = 0;
  double FTileScale = 1.0;
  int FPaintType = 0;
};

}  // namespace pdf
