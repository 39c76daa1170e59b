// Test helpers of the page renderer: a canvas that records the calls the
// interpreter makes, with a model of the clip (a list of clip paths that a
// handle snapshots), and a runner that interprets content on it.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/render/pdf_renderer.h"
#include "pdf/render/render_canvas.h"

namespace pdf::testing {

class RecordingCanvas : public TPDFRenderCanvas {
 public:
  std::vector<std::string> Log;
  // The clip in force: one entry per clip path applied ("rect" texts).
  std::vector<std::string> Clip;
  std::map<TPDFClipHandle, std::vector<std::string>> Snapshots;
  bool PendingClip = false;
  std::string PathText;  // the points of the path being built

  static std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  void Add(const std::string& s) { Log.push_back(s); }

  void BeginPath() override {
    PathText.clear();
    Add("begin");
  }
  void MoveTo(double X, double Y) override {
    PathText += "M" + Num(X) + "," + Num(Y);
    Add("move " + Num(X) + " " + Num(Y));
  }
  void AddLineToPath(double X, double Y) override {
    PathText += "L" + Num(X) + "," + Num(Y);
    Add("line " + Num(X) + " " + Num(Y));
  }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    PathText += "C";
    Add("curve " + Num(AX) + " " + Num(AY) + " " + Num(BX) + " " + Num(BY) + " " + Num(X) + " " + Num(Y));
  }
  void AddQBezierToPath(double, double, double, double) override { Add("qcurve"); }
  void ClosePath() override { Add("close"); }
  void EndPath() {
    if (PendingClip) Clip.push_back(PathText);
    PendingClip = false;
    PathText.clear();
  }
  void StrokePath() override {
    Add("stroke");
    EndPath();
  }
  void FillPath() override {
    Add("fill");
    EndPath();
  }
  void StrokeAndFillPath() override {
    Add("fillstroke");
    EndPath();
  }
  void DrawBitmap(const TBitmap&, double, double, double, double, double, double) override { Add("bitmap"); }
  void SetCurrentXForm(const TPDFXForm& M) override { FXForm = M; }
  TPDFXForm GetCurrentXForm() const override { return FXForm; }

  void NullPath() override {
    Add("nullpath");
    EndPath();
  }
  void FillClippingPath() override { Add("fillclip"); }
  void SetClippingPath(TPDFFillMode Mode) override {
    Add(Mode == TPDFFillMode::pfAlternate ? "clip evenodd" : "clip winding");
    PendingClip = true;
  }
  TPDFClipHandle GetCurrentClipRegion() override {
    const TPDFClipHandle h = Snapshots.size() + 1;
    Snapshots[h] = Clip;
    return h;
  }
  void SetClippingRegion(TPDFClipHandle Region) override {
    Add("setclip " + std::to_string(Region));
    const auto found = Snapshots.find(Region);
    if (found != Snapshots.end()) Clip = found->second;
  }
  TPDFPathHandle CurrentPath() const override { return 0; }
  void SetCurrentPath(TPDFPathHandle) override {}

  void SetFillColor(uint32_t Color) override {
    FillColor = Color;
    FillPattern = nullptr;
  }
  void SetStrokeColor(uint32_t Color) override { StrokeColor = Color; }
  void SetFillPattern(TZJQPattern* Pattern) override { FillPattern = Pattern; }
  void SetStrokePattern(TZJQPattern*) override {}
  void SetFillAlpha(double Alpha) override { FillAlpha = Alpha; }
  void SetStrokeAlpha(double) override {}
  void SetBlendMode(TPDFBlendMode Mode) override { BlendMode = Mode; }
  void SetFillMode(TPDFFillMode) override {}
  void SetLineWidth(double Width) override { LineWidth = Width; }
  void SetLineCapStyle(int Style) override { LineCap = Style; }
  void SetLineJoinStyle(int) override {}
  void SetMiterLimit(double) override {}
  void SetLineDash(const std::vector<float>& Dashes, double Phase) override {
    Dash = Dashes;
    DashPhase = Phase;
  }
  bool RendersTiles() const override { return false; }

  uint32_t FillColor = 0, StrokeColor = 0;
  TZJQPattern* FillPattern = nullptr;
  double FillAlpha = 1, LineWidth = 0, DashPhase = 0;
  int LineCap = 0;
  std::vector<float> Dash;
  TPDFBlendMode BlendMode = TPDFBlendMode::bmNormal;

 private:
  TPDFXForm FXForm = IdentityXForm();
};

// A page dictionary with Content as its content stream and Resources as the
// text of its resource dictionary, interpreted on a recording canvas with
// the identity as device matrix.
struct ContentRunner {
  testing_objects::ObjectBook Book;
  TPDFRenderer Renderer{nullptr};
  RecordingCanvas Canvas;

  // Registers an indirect stream object (for forms, patterns, images).
  void DefineStream(int Num, const std::string& Dict, const std::string& Data) {
    Book.Define(Num, Book.Stream(Dict, Data));
  }
  void Define(int Num, const std::string& Text) { Book.Define(Num, Book.Parse(Text)); }

  TPDFDictionary* Page(const std::string& Content, const std::string& Resources = "<< >>") {
    Book.Define(900, Book.Stream("<< >>", Content));
    return Book.Dict("<< /Type /Page /MediaBox [0 0 100 100] /Contents 900 0 R /Resources " + Resources + " >>");
  }
  void Run(const std::string& Content, const std::string& Resources = "<< >>") {
    TPDFDictionary* page = Page(Content, Resources);
    Renderer.FPageDict = page;
    Renderer.CanvasMat = IdentityXForm();
    Renderer.RenderContentStream(Canvas, page, {}, nullptr);
  }
  // The log entries that begin with Prefix.
  std::vector<std::string> Calls(const std::string& Prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : Canvas.Log)
      if (s.compare(0, Prefix.size(), Prefix) == 0) out.push_back(s);
    return out;
  }
};

}  // namespace pdf::testing
