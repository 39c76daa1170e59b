#include "pdf/fonts/glyph_outline.h"

namespace pdf {

void TPDFGlyphOutline::Replay(TPDFGenericCanvas& Canvas, const TPDFXForm& Mat) const {
  const double* p = FCoords.data();
  auto x = [&Mat](const double* q) { return q[0] * Mat.eM11 + q[1] * Mat.eM21 + Mat.eDx; };
  auto y = [&Mat](const double* q) { return q[0] * Mat.eM12 + q[1] * Mat.eM22 + Mat.eDy; };
  for (TCommand c : FCommands) {
    switch (c) {
      case TCommand::cMove:
        Canvas.MoveTo(x(p), y(p));
        p += 2;
        break;
      case TCommand::cLine:
        Canvas.AddLineToPath(x(p), y(p));
        p += 2;
        break;
      case TCommand::cQuad:
        Canvas.AddQBezierToPath(x(p), y(p), x(p + 2), y(p + 2));
        p += 4;
        break;
      case TCommand::cClose:
        Canvas.ClosePath();
        break;
    }
  }
}

}  // namespace pdf
