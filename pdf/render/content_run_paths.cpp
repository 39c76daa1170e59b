// Path construction and painting, clipping, the current transformation and
// the line state of the interpreter.
#include <algorithm>
#include <cmath>

#include "pdf/render/content_run.h"
#include "pdf/render/pdf_renderer.h"

namespace pdf {
namespace {

// The inverse of M; all zeros when M is singular (the canvas then paints no brush).
TPDFXForm Inverse(const TPDFXForm& M) {
  const double det = M.eM11 * M.eM22 - M.eM12 * M.eM21;
  if (!std::isfinite(det) || det == 0) return TPDFXForm{};
  return TPDFXForm{M.eM22 / det, -M.eM12 / det, -M.eM21 / det, M.eM11 / det,
                   (M.eM21 * M.eDy - M.eM22 * M.eDx) / det, (M.eM12 * M.eDx - M.eM11 * M.eDy) / det};
}

}  // namespace

void TPDFContentRun::BeginPathIfNone() {
  if (FPathOpen) return;
  FPathOpen = true;
  FCanvas.BeginPath();
}

void TPDFContentRun::OpMoveTo() {
  const double y = PopNumber(), x = PopNumber();
  BeginPathIfNone();
  const TPDFDoublePoint p = TransformToDevice(x, y);
  FCanvas.MoveTo(p.X, p.Y);
  FState.XPos = p.X;
  FState.YPos = p.Y;
}

void TPDFContentRun::OpLineTo() {
  const double y = PopNumber(), x = PopNumber();
  TPDFDoublePoint p = TransformToDevice(x, y);
  // A segment of length zero still shows its caps.
  const bool same = p.X == FState.XPos && p.Y == FState.YPos;
  FState.XPos = p.X;
  FState.YPos = p.Y;
  if (same) {
    p.X -= 0.01 * FState.LineWidth;
    p.Y -= 0.01 * FState.LineWidth;
  }
  FCanvas.AddLineToPath(p.X, p.Y);
}

void TPDFContentRun::OpCurveTo() {
  const double y3 = PopNumber(), x3 = PopNumber(), y2 = PopNumber(), x2 = PopNumber(), y1 = PopNumber(),
               x1 = PopNumber();
  const TPDFDoublePoint a = TransformToDevice(x1, y1), b = TransformToDevice(x2, y2), e = TransformToDevice(x3, y3);
  FCanvas.AddBezierToPath(a.X, a.Y, b.X, b.Y, e.X, e.Y);
  FState.XPos = e.X;
  FState.YPos = e.Y;
}

void TPDFContentRun::OpCurveToV() {
  const double y3 = PopNumber(), x3 = PopNumber(), y2 = PopNumber(), x2 = PopNumber();
  const TPDFDoublePoint b = TransformToDevice(x2, y2), e = TransformToDevice(x3, y3);
  FCanvas.AddBezierToPath(FState.XPos, FState.YPos, b.X, b.Y, e.X, e.Y);
  FState.XPos = e.X;
  FState.YPos = e.Y;
}

void TPDFContentRun::OpCurveToY() {
  const double y3 = PopNumber(), x3 = PopNumber(), y1 = PopNumber(), x1 = PopNumber();
  const TPDFDoublePoint a = TransformToDevice(x1, y1), e = TransformToDevice(x3, y3);
  FCanvas.AddBezierToPath(a.X, a.Y, e.X, e.Y, e.X, e.Y);
  FState.XPos = e.X;
  FState.YPos = e.Y;
}

void TPDFContentRun::OpRectangle() {
  const double h = PopNumber(), w = PopNumber(), y = PopNumber(), x = PopNumber();
  BeginPathIfNone();
  const TPDFDoublePoint p0 = TransformToDevice(x, y), p1 = TransformToDevice(x + w, y),
                        p2 = TransformToDevice(x + w, y + h), p3 = TransformToDevice(x, y + h);
  FCanvas.MoveTo(p0.X, p0.Y);
  FCanvas.AddLineToPath(p1.X, p1.Y);
  FCanvas.AddLineToPath(p2.X, p2.Y);
  FCanvas.AddLineToPath(p3.X, p3.Y);
  FCanvas.ClosePath();
  FState.XPos = p0.X;
  FState.YPos = p0.Y;
}

void TPDFContentRun::OpConcat() {
  TPDFXForm m;
  m.eDy = PopNumber();
  m.eDx = PopNumber();
  m.eM22 = PopNumber();
  m.eM21 = PopNumber();
  m.eM12 = PopNumber();
  m.eM11 = PopNumber();
  R.CanvasMat = MultiplyXForm(m, R.CanvasMat);
  FState.CTM = R.CanvasMat;
  FCanvas.SetCurrentXForm(R.CanvasMat);
}

void TPDFContentRun::OpPaint(Paint Kind) {
  FPathOpen = false;
  if (Kind == Paint::None || !FVisible) {
    FCanvas.NullPath();
    return;
  }
  switch (Kind) {
    case Paint::Stroke:
      ApplyStrokeState();
      FCanvas.StrokePath();
      break;
    case Paint::CloseStroke:
      ApplyStrokeState();
      FCanvas.ClosePath();
      FCanvas.StrokePath();
      break;
    case Paint::Fill:
    case Paint::FillEvenOdd: {
      const TPDFFillMode mode = Kind == Paint::Fill ? TPDFFillMode::pfWinding : TPDFFillMode::pfAlternate;
      if (FillWithCells(mode) || FillShadingInBox(&mode)) break;
      ApplyFillState(mode);
      FCanvas.FillPath();
      break;
    }
    case Paint::FillStroke:
    case Paint::FillStrokeEvenOdd:
      ApplyStrokeState();
      ApplyFillState(Kind == Paint::FillStroke ? TPDFFillMode::pfWinding : TPDFFillMode::pfAlternate);
      FCanvas.StrokeAndFillPath();
      break;
    case Paint::CloseFillStroke:
    case Paint::CloseFillStrokeEvenOdd:
      ApplyStrokeState();
      ApplyFillState(Kind == Paint::CloseFillStroke ? TPDFFillMode::pfWinding : TPDFFillMode::pfAlternate);
      FCanvas.ClosePath();
      FCanvas.StrokeAndFillPath();
      break;
    case Paint::None: break;
  }
}

void TPDFContentRun::OpClip(TPDFFillMode Mode) { FCanvas.SetClippingPath(Mode); }

void TPDFContentRun::OpLineWidth() {
  double width = PopNumber();
  if (width == 0 || width > 1000) width = 1.0;
  FState.LineWidth = width;
}

void TPDFContentRun::OpDash() {
  FState.DashPhase = PopNumber();
  const size_t count = std::min<size_t>(size_t(std::max(FArrayCount, 0)), FOperands.size());
  FState.DashArray.assign(std::min(count, kMaxDashes), 0.0);
  for (size_t i = count; i-- > 0;) {
    const double length = PopNumber();
    if (i < kMaxDashes) FState.DashArray[i] = length;
  }
  FArrayCount = 0;
}

void TPDFContentRun::ApplyStrokeState() {
  FCanvas.SetStrokeAlpha(FState.StrokeAlpha);
  FCanvas.SetCurrentXForm(R.CanvasMat);
  if (FState.StrokePattern)
    FCanvas.SetStrokePattern(FState.StrokePattern);
  else
    FCanvas.SetStrokeColor(FState.StrokeColor);
  FCanvas.SetLineWidth(FState.LineWidth);
  if (FState.DashArray.empty()) {
    FCanvas.SetLineDash({}, 0);
  } else {
    std::vector<float> dashes(FState.DashArray.size());
    for (size_t i = 0; i < dashes.size(); ++i) dashes[i] = float(FState.DashArray[i]);
    FCanvas.SetLineDash(dashes, FState.DashPhase);
  }
  FCanvas.SetLineJoinStyle(FState.LineJoin);
  FCanvas.SetLineCapStyle(FState.LineCap);
  FCanvas.SetMiterLimit(FState.MiterLimit);
}

void TPDFContentRun::ApplyFillState(TPDFFillMode Mode) {
  FCanvas.SetFillAlpha(FState.FillAlpha);
  FCanvas.SetFillMode(Mode);
  TZJQPattern* pattern = FState.FillPattern;
  // A shading pattern's matrix maps pattern space to the space the run
  // started in (the page's, or the form's). The canvas applies the
  // transform it is given first and the pattern matrix after it, so it is
  // given the transform that makes the two, in its order, the pattern
  // matrix followed by that space's matrix.
  TPDFXForm transform = R.CanvasMat;
  if (pattern && pattern->PDFPatternType() == TZJQPDFPatternType::ptShading && pattern->SourceDict() &&
      pattern->SourceDict()->FindValueByKeyName("PatternType")) {
    const TPDFXForm pm{pattern->GetMatrix(0), pattern->GetMatrix(1), pattern->GetMatrix(2),
                       pattern->GetMatrix(3), pattern->GetMatrix(4), pattern->GetMatrix(5)};
    transform = MultiplyXForm(MultiplyXForm(pm, FPatternBase), Inverse(pm));
  }
  FCanvas.SetCurrentXForm(transform);
  if (pattern) {
    // A tiling pattern that cannot be painted paints nothing.
    TZJQPattern* painted = DevicePattern(*pattern);
    if (painted) {
      FCanvas.SetFillPattern(painted);
    } else {
      FCanvas.SetFillColor(FState.FillColor);
      FCanvas.SetFillAlpha(0);
    }
  } else {
    FCanvas.SetFillColor(FState.FillColor);
  }
}

}  // namespace pdf
