// Path construction and painting, clipping, the current transformation and
// the line state of the interpreter.
#include <cmath>

#include "pdf/render/content_run.h"
#include "pdf/render/pdf_renderer.h"

namespace pdf {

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
    case Paint::FillEvenOdd:
      ApplyFillState(Kind == Paint::Fill ? TPDFFillMode::pfWinding : TPDFFillMode::pfAlternate);
      FCanvas.FillPath();
      break;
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
  FState.DashArray.assign(count, 0.0);
  for (size_t i = count; i-- > 0;) FState.DashArray[i] = PopNumber();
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
  // started in (the page's, or the form's), not to the current one.
  const bool shadingPattern = pattern && pattern->PDFPatternType() == TZJQPDFPatternType::ptShading &&
                              pattern->SourceDict() && pattern->SourceDict()->FindValueByKeyName("PatternType");
  FCanvas.SetCurrentXForm(shadingPattern ? FPatternBase : R.CanvasMat);
  if (pattern)
    FCanvas.SetFillPattern(pattern);
  else
    FCanvas.SetFillColor(FState.FillColor);
}

}  // namespace pdf
