/*
 * Tests that TPDFGenericShape grows in steps of twenty, and that DrawShape replays commands in
 * order with every point mapped through the matrix. It uses a canvas that records each call as
 * text with its coordinates. It also checks that the base canvas keeps no transform.
 */
#include "pdf/canvas/generic_canvas.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pdf {
namespace {

// Records every call as text.
class RecordingCanvas : public TPDFGenericCanvas {
 public:
  std::vector<std::string> calls;

  void BeginPath() override { calls.push_back("BeginPath"); }
  void MoveTo(double x, double y) override { Add("MoveTo", {x, y}); }
  void AddLineToPath(double x, double y) override { Add("Line", {x, y}); }
  void AddBezierToPath(double ax, double ay, double bx, double by, double x, double y) override {
    Add("Bezier", {ax, ay, bx, by, x, y});
  }
  void AddQBezierToPath(double qx, double qy, double x, double y) override { Add("QBezier", {qx, qy, x, y}); }
  void ClosePath() override { calls.push_back("Close"); }
  void StrokePath() override { calls.push_back("Stroke"); }
  void FillPath() override { calls.push_back("Fill"); }
  void StrokeAndFillPath() override { calls.push_back("StrokeAndFill"); }
  void DrawBitmap(const TBitmap&, double, double, double, double, double, double) override {}

 private:
  // Default stream formatting prints whole doubles without decimals, for example "5", which the
  // expected strings rely on.
  void Add(const char* name, std::initializer_list<double> values) {
    std::ostringstream s;
    s << name;
    for (double v : values) s << ' ' << v;
    calls.push_back(s.str());
  }
};

TEST(GenericShape, GrowsByTwentyEntriesKeepingOneFree) {
  TPDFGenericShape shape;
  EXPECT_EQ(shape.CommandSize(), 20);
  EXPECT_EQ(shape.CommandCount(), 0);
  const struct {
    int commands;
    int size;
  } cases[] = {{19, 20}, {20, 40}, {39, 40}, {40, 60}, {1000, 1020}};
  int recorded = 0;
  for (const auto& c : cases) {
    while (recorded < c.commands) shape.AddLineToPath(recorded++, 0);
    EXPECT_EQ(shape.CommandSize(), c.size) << c.commands << " commands";
    EXPECT_LT(shape.CommandCount(), shape.CommandSize());
  }
  EXPECT_EQ(shape.Command(999).X1, 999);
}

TEST(GenericShape, ReplayMapsEveryPointThroughTheMatrix) {
  TPDFGenericShape shape;
  shape.MoveTo(0, 0);
  shape.AddLineToPath(10, 0);
  shape.AddBezierToPath(1, 1, 2, 2, 3, 3);
  shape.ClosePath();
  RecordingCanvas canvas;
  // This matrix maps (x, y) to (2x + 5, 100 - 2y). So (10, 0) becomes (25, 100), and the Bezier
  // points (1, 1), (2, 2) and (3, 3) become (7, 98), (9, 96) and (11, 94).
  canvas.DrawShape(shape, TPDFXForm{2, 0, 0, -2, 5, 100});
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"MoveTo 5 100", "Line 25 100", "Bezier 7 98 9 96 11 94", "Close"}));
}

TEST(GenericShape, QuadraticStaysQuadraticAndPaintCommandsReplay) {
  TPDFGenericShape shape;
  // A quadratic is replayed as AddQBezierToPath rather than turned into a cubic.
  shape.AddQBezierToPath(1, 1, 2, 0);
  shape.FillPath();
  shape.StrokePath();
  shape.StrokeAndFillPath();
  RecordingCanvas canvas;
  canvas.DrawShape(shape, IdentityXForm());
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"QBezier 1 1 2 0", "Fill", "Stroke", "StrokeAndFill"}));
}

TEST(GenericShape, EmptyShapeReplaysNothingAndReplaysAreIndependent) {
  RecordingCanvas canvas;
  canvas.DrawShape(TPDFGenericShape{}, IdentityXForm());
  EXPECT_TRUE(canvas.calls.empty());

  TPDFGenericShape shape;
  shape.MoveTo(1, 2);
  // Each replay maps the stored point afresh. Translation by 10 gives (11, 2), scaling by 3 gives
  // (3, 6), and the shape itself is unchanged.
  canvas.DrawShape(shape, TPDFXForm{1, 0, 0, 1, 10, 0});
  canvas.DrawShape(shape, TPDFXForm{3, 0, 0, 3, 0, 0});
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"MoveTo 11 2", "MoveTo 3 6"}));
  EXPECT_EQ(shape.CommandCount(), 1);
  EXPECT_EQ(shape.Command(0).X1, 1);
}

TEST(GenericCanvas, BaseTransformIsNotKept) {
  RecordingCanvas canvas;
  // Whatever is set, the base class's getter returns zeros.
  canvas.SetCurrentXForm(TPDFXForm{1, 2, 3, 4, 5, 6});
  const TPDFXForm m = canvas.GetCurrentXForm();
  EXPECT_EQ(m.eM11, 0);
  EXPECT_EQ(m.eDy, 0);
}

}  // namespace
}  // namespace pdf
