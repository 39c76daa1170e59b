#include "pdf/fonts/charstring_outline.h"

#include "pdf/canvas/generic_canvas.h"
#include "pdf/fonts/charstring_commands.h"

namespace pdf {

namespace {

// The pen of the outline walk. A figure is open from a move until it is
// closed; a line or curve with no open figure first moves to the current
// point, and a move closes the open figure first.
class TOutlinePen {
 public:
  explicit TOutlinePen(TPDFGenericShape& Shape) : FShape(Shape) {}

  void Close() {
    if (FOpen) FShape.ClosePath();
    FOpen = false;
  }
  void Move(double Dx, double Dy) {
    Close();
    X += Dx;
    Y += Dy;
    FShape.MoveTo(X, Y);
    FOpen = true;
  }
  void Line(double Dx, double Dy) {
    Open();
    X += Dx;
    Y += Dy;
    FShape.AddLineToPath(X, Y);
  }
  void Curve(double Dx1, double Dy1, double Dx2, double Dy2, double Dx3, double Dy3) {
    Open();
    const double x1 = X + Dx1, y1 = Y + Dy1;
    const double x2 = x1 + Dx2, y2 = y1 + Dy2;
    X = x2 + Dx3;
    Y = y2 + Dy3;
    FShape.AddBezierToPath(x1, y1, x2, y2, X, Y);
  }

  double X = 0, Y = 0;

 private:
  void Open() {
    if (!FOpen) {
      FShape.MoveTo(X, Y);
      FOpen = true;
    }
  }

  TPDFGenericShape& FShape;
  bool FOpen = false;
};

}  // namespace

bool BuildCharstringOutline(const TCharCommandList& Commands, TPDFGenericShape& Shape) {
  TOutlinePen pen(Shape);
  double sbx = 0, sby = 0;
  bool accent = false;
  bool result = false;
  for (size_t i = 0; i < Commands.Size(); ++i) {
    const TCharCommand& c = Commands[i];
    const auto a = [&](uint32_t k) { return Commands.Arg(c, k - 1); };
    switch (c.Op) {
      case TCharOp::coHsbw:
        sbx = a(1);
        if (!accent) {
          pen.X = sbx;
          pen.Y = 0;
        }
        break;
      case TCharOp::coSbw:
        sbx = a(1);
        sby = a(2);
        if (!accent) {
          pen.X = sbx;
          pen.Y = sby;
        }
        break;
      case TCharOp::coRMoveTo: pen.Move(a(1), a(2)); break;
      case TCharOp::coSetCurrentPoint:
        pen.X = a(1);
        pen.Y = a(2);
        break;
      case TCharOp::coRLineTo: pen.Line(a(1), a(2)); break;
      case TCharOp::coRRCurveTo: pen.Curve(a(1), a(2), a(3), a(4), a(5), a(6)); break;
      case TCharOp::coFlex:
        pen.Curve(a(1) + a(3), a(2) + a(4), a(5), a(6), a(7), a(8));
        pen.Curve(a(9), a(10), a(11), a(12), a(13), a(14));
        break;
      case TCharOp::coT2Flex:
        pen.Curve(a(1), a(2), a(3), a(4), a(5), a(6));
        pen.Curve(a(7), a(8), a(9), a(10), a(11), a(12));
        break;
      case TCharOp::coClosePath: pen.Close(); break;
      case TCharOp::coEndChar: result = true; break;
      case TCharOp::coSeac:
        accent = true;
        pen.Close();
        pen.X = sbx + a(2);
        pen.Y = sby + a(3);
        break;
      default: break;
    }
  }
  pen.Close();
  return result;
}

}  // namespace pdf
