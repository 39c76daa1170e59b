/*
 * Replays recorded shapes onto a canvas, and records shapes in a command array that grows in steps
 * of twenty. DrawShape walks the commands in order, maps their points through the matrix with
 * TransformPoint and calls the canvas method of the same kind. Each path method of
 * TPDFGenericShape appends one command through Add. The base canvas's transform accessors keep
 * nothing.
 */
#include "pdf/canvas/generic_canvas.h"

namespace pdf {

namespace {
constexpr int kShapeGrowth = 20;
}

void TPDFGenericCanvas::SetCurrentXForm(const TPDFXForm&) {}

TPDFXForm TPDFGenericCanvas::GetCurrentXForm() const { return TPDFXForm{}; }

void TPDFGenericCanvas::DrawShape(const TPDFGenericShape& Shape, const TPDFXForm& Mat) {
  using T = TPDFGenericShapeCommandType;
  for (int i = 0; i < Shape.CommandCount(); ++i) {
    const TPDFGenericShapeCommand& c = Shape.Command(i);
    // Point 1 is mapped for every command, including those that carry no point; those commands
    // ignore the result.
    const TPDFDoublePoint p1 = TransformPoint(Mat, {c.X1, c.Y1});
    switch (c.CommandType) {
      case T::ctBegin: BeginPath(); break;
      case T::ctMove: MoveTo(p1.X, p1.Y); break;
      case T::ctLine: AddLineToPath(p1.X, p1.Y); break;
      case T::ctBezier: {
        // Only Bezier and QBezier commands read and map their further points.
        const TPDFDoublePoint p2 = TransformPoint(Mat, {c.X2, c.Y2});
        const TPDFDoublePoint p3 = TransformPoint(Mat, {c.X3, c.Y3});
        AddBezierToPath(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
        break;
      }
      case T::ctQBezier: {
        const TPDFDoublePoint p2 = TransformPoint(Mat, {c.X2, c.Y2});
        AddQBezierToPath(p1.X, p1.Y, p2.X, p2.Y);
        break;
      }
      case T::ctClose: ClosePath(); break;
      case T::ctStroke: StrokePath(); break;
      case T::ctFill: FillPath(); break;
      case T::ctStrokeAndFill: StrokeAndFillPath(); break;
    }
  }
}

// The vector starts with 20 default commands, and FCommandSize mirrors its size.
TPDFGenericShape::TPDFGenericShape() : FCommands(kShapeGrowth), FCommandSize(kShapeGrowth) {}

void TPDFGenericShape::Add(const TPDFGenericShapeCommand& Command) {
  // The slot exists because Add always keeps FCommandCount below FCommandSize.
  FCommands[size_t(FCommandCount)] = Command;
  ++FCommandCount;
  // Grows as soon as the last slot is filled, so one free slot always remains. For example,
  // filling the 20th slot makes the size 40.
  if (FCommandCount == FCommandSize) {
    FCommandSize += kShapeGrowth;
    FCommands.resize(size_t(FCommandSize));  // the vector's capacity grows geometrically
  }
}

void TPDFGenericShape::MoveTo(double NewX, double NewY) {
  Add({TPDFGenericShapeCommandType::ctMove, NewX, NewY});
}

void TPDFGenericShape::AddLineToPath(double EndX, double EndY) {
  Add({TPDFGenericShapeCommandType::ctLine, EndX, EndY});
}

void TPDFGenericShape::AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX,
                                       double EndY) {
  Add({TPDFGenericShapeCommandType::ctBezier, CtAX, CtAY, CtBX, CtBY, EndX, EndY});
}

void TPDFGenericShape::AddQBezierToPath(double QX, double QY, double EndX, double EndY) {
  Add({TPDFGenericShapeCommandType::ctQBezier, QX, QY, EndX, EndY});
}

// These commands carry only a type; their points stay zero.
void TPDFGenericShape::ClosePath() { Add({TPDFGenericShapeCommandType::ctClose}); }
void TPDFGenericShape::StrokePath() { Add({TPDFGenericShapeCommandType::ctStroke}); }
void TPDFGenericShape::FillPath() { Add({TPDFGenericShapeCommandType::ctFill}); }
void TPDFGenericShape::StrokeAndFillPath() { Add({TPDFGenericShapeCommandType::ctStrokeAndFill}); }

}  // namespace pdf
