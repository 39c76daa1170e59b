// The abstract drawing interface of the PDF engine and recorded shapes.
//
// Coordinates given to a canvas are device coordinates: the canvas applies no
// transform of its own. MoveTo starts a figure; the Add operations append a
// segment from the current point and leave their end point current; the
// painting operations paint the collected path and end it. DrawBitmap maps a
// bitmap's upper-left, upper-right and lower-left corners onto three points.
// SetCurrentXForm tells the canvas the content's current transformation
// matrix, which it uses only where a size or a pattern relates to user space.
//
// A TPDFGenericShape records path commands once (the glyph rasterizers keep
// one per glyph) and DrawShape replays them onto a canvas through a matrix.
#pragma once

#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/pdf_matrix.h"

namespace pdf {

class TPDFGenericShape;

class TPDFGenericCanvas {
 public:
  TPDFGenericCanvas() = default;
  virtual ~TPDFGenericCanvas() = default;
  TPDFGenericCanvas(const TPDFGenericCanvas&) = delete;
  TPDFGenericCanvas& operator=(const TPDFGenericCanvas&) = delete;

  virtual void BeginPath() = 0;
  virtual void MoveTo(double NewX, double NewY) = 0;
  virtual void AddLineToPath(double EndX, double EndY) = 0;
  virtual void AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) = 0;
  virtual void AddQBezierToPath(double QX, double QY, double EndX, double EndY) = 0;
  virtual void ClosePath() = 0;
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  virtual void StrokeAndFillPath() = 0;
  virtual void DrawBitmap(const TBitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                          double LLY) = 0;
  // The base class keeps no transform: setting does nothing, and the result
  // of getting is all zeros.
  virtual void SetCurrentXForm(const TPDFXForm& NewCurrentXForm);
  virtual TPDFXForm GetCurrentXForm() const;

  // Replays the shape's commands on this canvas, every point mapped through Mat.
  void DrawShape(const TPDFGenericShape& Shape, const TPDFXForm& Mat);
};

enum class TPDFGenericShapeCommandType { ctBegin, ctMove, ctLine, ctBezier, ctQBezier, ctClose, ctStroke, ctFill, ctStrokeAndFill };

// One recorded command. ctMove and ctLine use point 1; ctBezier the control
// points 1 and 2 and the end point 3; ctQBezier the control point 1 and the
// end point 2. Unused points are never read.
struct TPDFGenericShapeCommand {
  TPDFGenericShapeCommandType CommandType = TPDFGenericShapeCommandType::ctBegin;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
};

class TPDFGenericShape {
 public:
  TPDFGenericShape();

  void MoveTo(double NewX, double NewY);
  void AddLineToPath(double EndX, double EndY);
  void AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY);
  void AddQBezierToPath(double QX, double QY, double EndX, double EndY);
  void ClosePath();
  void StrokePath();
  void FillPath();
  void StrokeAndFillPath();

  int CommandCount() const { return FCommandCount; }
  // Entries allocated: 20, 40, 60, ...; always more than CommandCount.
  int CommandSize() const { return FCommandSize; }
  const TPDFGenericShapeCommand& Command(int Index) const { return FCommands.at(size_t(Index)); }

 private:
  void Add(const TPDFGenericShapeCommand& Command);

  std::vector<TPDFGenericShapeCommand> FCommands;
  int FCommandSize;
  int FCommandCount = 0;
};

}  // namespace pdf
