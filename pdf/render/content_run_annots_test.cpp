// Annotations of a page on the recording canvas (which are drawn, in which
// pass, where their appearance lands, Link borders, built-in stamps), the
// stored stamp drawings, and pages with annotations against pdftoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "pdf/render/render_fixture_util.h"
#include "pdf/render/render_test_util.h"
#include "pdf/render/stamp_appearance.h"

namespace pdf {
namespace {

using testing::ContentRunner;
using Strings = std::vector<std::string>;

// Runs a page of Content whose /Annots is Annots (object text).
void RunPage(ContentRunner& r, const std::string& Content, const std::string& Annots,
             const std::string& Resources = "<< >>") {
  // Object 900 is always the page's content stream, so a test's own objects (and the appearance
  // streams that DefineMarked numbers Num + 100) must stay clear of 900. The page dictionary, not
  // the stream, is rendered, because DrawAnnotations reads /Annots from its source as a
  // dictionary.
  r.Book.Define(900, r.Book.Stream("<< >>", Content));
  TPDFDictionary* page = r.Book.Dict("<< /Type /Page /MediaBox [0 0 100 100] /Contents 900 0 R /Resources " +
                                     Resources + " /Annots " + Annots + " >>");
  // StartMatrix is what DrawAnnotations resets CanvasMat to before and after each annotation. With
  // both matrices at identity, annotation coordinates reach the recording canvas unchanged, so the
  // expected moves are in page units.
  r.Renderer.FPageDict = page;
  r.Renderer.CanvasMat = IdentityXForm();
  r.Renderer.StartMatrix = IdentityXForm();
  // One run covers everything: the Highlight pass under the content, the page's own content, then
  // the pass of the other annotations over it.
  r.Renderer.RenderContentStream(r.Canvas, page, {}, nullptr);
}

// The moves of a run, without those of clip rectangles at the origin.
Strings Marks(const ContentRunner& r) {
  Strings out;
  // An appearance first clips to its rectangle, starting with a move to (left, bottom). For the 10
  // x 10 rectangles at the origin that move is "move 0 0", which would hide the marks.
  for (const std::string& s : r.Calls("move"))
    if (s != "move 0 0") out.push_back(s);
  return out;
}

// An annotation whose appearance (a 10 x 10 box on a 10 x 10 rectangle at
// the origin) moves to (Mark, 0).
void DefineMarked(ContentRunner& r, int Num, const std::string& Entries, int Mark) {
  // The box equals the rectangle, so the fit is the identity and the mark "Mark 0 m" is recorded
  // as "move Mark 0".
  r.DefineStream(Num + 100, "<< /BBox [0 0 10 10] >>", std::to_string(Mark) + " 0 m");
  r.Define(Num, "<< /Type /Annot " + Entries + " /Rect [0 0 10 10] /AP << /N " + std::to_string(Num + 100) +
                    " 0 R >> >>");
}

// Each run checks which annotations are drawn and in which pass, from the order of their marks.
// Flag 2 is kFlagHidden and 32 is kFlagNoView. Flag 4 hides nothing. A string /F reads as flags 0.
TEST(Annotations, PassesFlagsAndSettings) {
  auto run = [](void (*Setup)(TGDIPlusSettings&)) {
    ContentRunner r;
    Setup(r.Renderer.FGDIPlusSettings);
    DefineMarked(r, 10, "/Subtype /Square", 1);
    DefineMarked(r, 11, "/Subtype /Highlight", 2);
    DefineMarked(r, 12, "/Subtype /Square /F 2", 3);   // Hidden
    DefineMarked(r, 13, "/Subtype /Square /F 32", 4);  // NoView
    DefineMarked(r, 14, "/Subtype /Square /F 4", 5);   // Print
    DefineMarked(r, 15, "/Subtype /Widget /FT /Btn", 6);
    DefineMarked(r, 16, "/Subtype /Square /F (2)", 7);  // not a number: no flags
    // Two entries draw nothing: the direct dictionary, because only indirect references are looked
    // up, and 99 0 R, which names no defined object.
    RunPage(r, "50 50 m", "[10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R << /Subtype /Square /Rect [0 0 1 1] "
                          "/AP << /N 110 0 R >> >> 99 0 R]");
    return Marks(r);
  };
  // With the defaults the Highlight (2) comes before the content (50 50). After the content come
  // 1, 5, the widget 6 and 7; 3 and 4 are hidden by their flags.
  EXPECT_EQ(run([](TGDIPlusSettings&) {}),
            (Strings{"move 2 0", "move 50 50", "move 1 0", "move 5 0", "move 6 0", "move 7 0"}));
  // Only the widget carries /FT, so only it follows RenderFormFields.
  EXPECT_EQ(run([](TGDIPlusSettings& s) { s.RenderFormFields = false; }),
            (Strings{"move 2 0", "move 50 50", "move 1 0", "move 5 0", "move 7 0"}));
  // Without RenderAnnotations the Highlight goes too; the widget stays because an annotation with
  // /FT looks at RenderFormFields alone.
  EXPECT_EQ(run([](TGDIPlusSettings& s) { s.RenderAnnotations = false; }), (Strings{"move 50 50", "move 6 0"}));
  // Only form fields: the page's own content is skipped, the widget's
  // appearance is drawn.
  EXPECT_EQ(run([](TGDIPlusSettings& s) { s.RenderFormFieldsOnly = true; }), (Strings{"move 6 0"}));
}

// The form draws itself, so the page's content fails. Its later "50 50 m" is still recorded, and
// the Highlight drawn before the content stays. The Square of the pass over the content is not
// drawn, and the page's own error is the one reported.
TEST(Annotations, AnErrorOfThePageSkipsTheAnnotationsOverIt) {
  ContentRunner r;
  DefineMarked(r, 10, "/Subtype /Square", 1);
  DefineMarked(r, 11, "/Subtype /Highlight", 2);
  r.DefineStream(5, "<< /Subtype /Form /Resources << /XObject << /Fm 5 0 R >> >> >>", "/Fm Do");
  RunPage(r, "/Fm Do 50 50 m", "[10 0 R 11 0 R]", "<< /XObject << /Fm 5 0 R >> >>");
  EXPECT_EQ(Marks(r), (Strings{"move 2 0", "move 50 50"}));
  EXPECT_EQ(r.Renderer.FErrorDesc, "Rendering exception: content that draws itself");
}

// Worked fit for the first case: box 100 x 50 into rectangle 50 x 25 gives sx = sy = 0.5, e = 10 -
// 0 * 0.5 = 10 and f = 35 - 50 * 0.5 = 10, so (0, 0) lands on (10, 10) and (100, 50) on (60, 35).
// A reversed /Rect is first put in order by min/max.
TEST(Annotations, AppearanceFittedIntoItsRectangle) {
  struct Case {
    const char* rect;
    const char* matrix;
    Strings calls;
  } cases[] = {
      // Half size with its lower left corner on the rectangle's.
      {"[10 10 60 35]", "", {"move 10 10", "line 60 35"}},
      {"[60 35 10 10]", "", {"move 10 10", "line 60 35"}},
      // Turned by the matrix: the box [-50 0 0 100] fills the same rectangle.
      {"[10 10 60 35]", "/Matrix [0 1 -1 0 0 0]", {"move 60 10", "line 10 35"}},
  };
  // Third case: [0 1 -1 0 0 0] maps (x, y) to (-y, x), so the box becomes [-50 0 0 100]. Then sx =
  // 50 / 50 = 1, sy = 25 / 100 = 0.25, e = 10 + 50 = 60 and f = 35 - 100 * 0.25 = 10. (0, 0) lands
  // on (60, 10); (100, 50) goes to (-50, 100), which lands on (10, 35).
  for (const Case& c : cases) {
    ContentRunner r;
    r.DefineStream(20, std::string("<< /BBox [0 0 100 50] ") + c.matrix + " >>", "0 0 m 100 50 l S");
    r.Define(10, std::string("<< /Subtype /Square /Rect ") + c.rect + " /AP << /N 20 0 R >> >>");
    RunPage(r, "", "[10 0 R]");
    // The clip path comes first: the rectangle, even-odd.
    EXPECT_EQ(r.Calls("move").front(), "move 10 10") << c.rect << c.matrix;
    EXPECT_EQ(r.Calls("clip"), Strings{"clip evenodd"});
    // TRestoreOnExit restores the graphics state after the appearance, so no clip is left on the
    // canvas.
    EXPECT_EQ(r.Canvas.Clip, Strings{}) << "the clip is restored";
    // The last move and line are the appearance's own stroke, drawn through the fitted matrix.
    Strings drawn = {r.Calls("move").back(), r.Calls("line").back()};
    EXPECT_EQ(drawn, c.calls) << c.rect << c.matrix;
    // The clip path is ended with NullPath, so the appearance's "S" is the only stroke.
    EXPECT_EQ(r.Calls("stroke").size(), 1u);
  }
}

// Cases: /AS picks a state by name or is itself a reference. A missing or unknown state, a missing
// /N, a box of no width or of three numbers, and a non-dictionary /AP (a Square has no built-in
// picture) all draw nothing. /N or /AP may be given by reference.
TEST(Annotations, AppearanceStatesAndMalformedEntries) {
  struct Case {
    const char* entries;
    bool drawn;
  } cases[] = {
      {"/AP << /N << /On 20 0 R /Off 21 0 R >> >> /AS /Off", true},
      {"/AP << /N << /On 20 0 R /Off 21 0 R >> >>", false},
      {"/AP << /N << /On 20 0 R >> >> /AS /Off", false},
      {"/AP << /N << /On 20 0 R >> >> /AS 21 0 R", true},
      {"/AP << /N 22 0 R >> /AS /Off", true},  // the states by reference
      {"/AP << /D 21 0 R >>", false},
      {"/AP << /N 23 0 R >>", false},  // box of no width
      {"/AP << /N 24 0 R >>", false},  // no box
      {"/AP 25 0 R", true},
      {"/AP (none) /Subtype /Square", false},
  };
  for (const Case& c : cases) {
    ContentRunner r;
    r.DefineStream(20, "<< /BBox [0 0 10 10] >>", "1 0 m");
    r.DefineStream(21, "<< /BBox [0 0 10 10] >>", "2 0 m");
    r.Define(22, "<< /Off 21 0 R >>");
    r.DefineStream(23, "<< /BBox [5 0 5 10] >>", "2 0 m");
    r.DefineStream(24, "<< /BBox [0 0 10] >>", "2 0 m");
    r.Define(25, "<< /N 21 0 R >>");
    r.Define(10, std::string("<< /Subtype /Square /Rect [0 0 10 10] ") + c.entries + " >>");
    RunPage(r, "", "[10 0 R]");
    EXPECT_EQ(r.Calls("move"), c.drawn ? (Strings{"move 0 0", "move 2 0"}) : Strings{}) << c.entries;
    // Each case above is skipped quietly, so none of them sets an error.
    EXPECT_EQ(r.Renderer.FErrorDesc, "") << c.entries;
  }
}

// Object 10's four-number /Matrix throws, and that message is kept. Object 11's string in the
// /Matrix throws too but does not replace it. The three-number /Rect of object 13 just returns.
// For object 14, 1e308 - (-1e308) overflows to infinity, so the fit throws before any clip is set.
// Only object 12 is drawn.
TEST(Annotations, MalformedAnnotationIsSkippedAndReported) {
  ContentRunner r;
  r.DefineStream(20, "<< /BBox [0 0 10 10] /Matrix [1 0 0 1] >>", "1 0 m");
  r.DefineStream(21, "<< /BBox [0 0 10 10] /Matrix [1 0 0 1 0 (x)] >>", "2 0 m");
  r.DefineStream(22, "<< /BBox [0 0 10 10] /Matrix /Identity >>", "3 0 m");
  r.Define(10, "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 20 0 R >> >>");
  r.Define(11, "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 21 0 R >> >>");
  r.Define(12, "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 22 0 R >> >>");
  r.Define(13, "<< /Subtype /Square /Rect [0 0 10] /AP << /N 22 0 R >> >>");
  r.Define(14, "<< /Subtype /Square /Rect [-1e308 0 1e308 10] /AP << /N 22 0 R >> >>");
  RunPage(r, "", "[10 0 R 11 0 R 13 0 R 14 0 R 12 0 R]");
  // A matrix that is not an array counts as none.
  EXPECT_EQ(r.Calls("move"), (Strings{"move 0 0", "move 3 0"}));
  EXPECT_EQ(r.Renderer.FErrorDesc,
            "Rendering exception: annotation 10 0 R: the appearance's /Matrix is not six numbers");
  // An annotation that throws before SaveGraphicsState leaves the clip untouched as well.
  EXPECT_EQ(r.Canvas.Clip, Strings{});
}

// A Link without an appearance gets a border around [10 20 30 40]. Its width comes from /BS /W
// (which wins over /Border), else /Border's third item, else 1. /C sets the colour by its count;
// an array of any other count keeps the colour in force.
TEST(Annotations, LinkBorders) {
  struct Case {
    const char* entries;
    double width;  // 0: not stroked
    std::vector<float> dash;
    uint32_t colour;
  } cases[] = {
      {"", 1, {}, 0},
      {"/Border [0 0 0]", 0, {}, 0},
      {"/Border [0 0 3]", 3, {}, 0},
      {"/Border [0 0 2 [3.4 2]]", 2, {3, 2}, 0},
      {"/Border [0 0 2 5]", 0, {}, 0},
      {"/C [1 0 0]", 1, {}, 0x0000FF},
      {"/C [0.5]", 1, {}, 0x808080},
      {"/C [0 0 0 1] /Border [0 0 2]", 2, {}, 0x201F23},
      {"/C []", 0, {}, 0},
      {"/C [1 0] ", 1, {}, 0x123456},  // the colour in force stays
      {"/BS << /W 4 /D [2] >> /Border [0 0 1]", 4, {2}, 0},
      {"/BS << /S /D >>", 1, {}, 0},
  };
  for (const Case& c : cases) {
    ContentRunner r;
    // A preset stroke colour shows whether DrawLinkBorder sets one; the "/C [1 0]" case expects it
    // to stay.
    r.Canvas.StrokeColor = 0x123456;
    r.Define(10, std::string("<< /Subtype /Link /Rect [10 20 30 40] ") + c.entries + " >>");
    RunPage(r, "", "[10 0 R]");
    EXPECT_EQ(r.Calls("stroke").size(), c.width > 0 ? 1u : 0u) << c.entries;
    EXPECT_EQ(r.Calls("clip"), Strings{"clip evenodd"}) << c.entries;
    // The rectangle path and its clip are built even when the width is 0. Its last corner is
    // (Rect[0], Rect[3]).
    EXPECT_EQ(r.Calls("line").back(), "line 10 40") << c.entries;
    if (c.width > 0) {
      EXPECT_EQ(r.Canvas.LineWidth, c.width) << c.entries;
      EXPECT_EQ(r.Canvas.Dash, c.dash) << c.entries;
      EXPECT_EQ(r.Canvas.StrokeColor, c.colour) << c.entries;
    }
  }
}

// The drawing's operators and numbers.
struct Drawing {
  // operands[k] holds the numbers that came just before operators[k].
  Strings operators;
  std::vector<std::vector<double>> operands;
};

// A token counts as a number only when strtod reads all of it; any other token is an operator that
// takes the numbers gathered since the previous one.
Drawing Parse(const std::string& Text) {
  Drawing d;
  std::istringstream in(Text);
  std::vector<double> numbers;
  for (std::string token; in >> token;) {
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end && *end == 0) {
      numbers.push_back(v);
      continue;
    }
    d.operators.push_back(token);
    d.operands.push_back(numbers);
    numbers.clear();
  }
  return d;
}

// Every stored stamp must start with an identity cm and use only path building and even-odd fills,
// with operands of the right count. Its points must stay within the bounds below, and it fills a
// grey shadow before the stamp's own colour.
TEST(Stamps, DrawingsAreFilledPathsInsideTheirBox) {
  const std::map<std::string, std::vector<double>> colours = {
      {"Approved", {0.25, 0.95, 0}}, {"Experimental", {0, 0.5, 1}}, {"NotApproved", {1, 0, 0}},
      {"AsIs", {1, 0, 0}}, {"Expired", {1, 0, 0}}, {"NotForPublicRelease", {1, 0, 0}},
      {"Confidential", {1, 0, 0}}, {"Final", {1, 0, 0}}, {"Sold", {0, 0.5, 1}},
      {"Departmental", {0, 0.5, 1}}, {"ForComment", {0.25, 0.95, 0}}, {"TopSecret", {1, 0, 0}},
      {"Draft", {1, 0, 0}}, {"ForPublicRelease", {0.25, 0.95, 0}}};
  // The colour map must list exactly the names of kPDFStampData, so a new stamp cannot be left
  // untested.
  ASSERT_EQ(kPDFStampCount, colours.size());
  const std::set<std::string> allowed = {"cm", "rg", "m", "l", "c", "h", "f*"};
  const std::map<std::string, size_t> arity = {{"cm", 6}, {"rg", 3}, {"m", 2}, {"l", 2}, {"c", 6}, {"h", 0}, {"f*", 0}};
  for (size_t i = 0; i < kPDFStampCount; ++i) {
    const std::string name = kPDFStampData[i].Name;
    ASSERT_TRUE(colours.count(name)) << name;
    const Drawing d = Parse(GetStampAppearance(name));
    ASSERT_GT(d.operators.size(), 20u) << name;
    EXPECT_EQ(d.operators[0], "cm") << name;
    EXPECT_EQ(d.operands[0], (std::vector<double>{1, 0, 0, 1, 0, 0})) << name;
    std::vector<std::vector<double>> fills;
    for (size_t k = 0; k < d.operators.size(); ++k) {
      const std::string& op = d.operators[k];
      ASSERT_TRUE(allowed.count(op)) << name << ": " << op;
      ASSERT_EQ(d.operands[k].size(), arity.at(op)) << name << ": " << op;
      if (op == "cm") {
        EXPECT_EQ(k, 0u) << name;
      }
      if (op == "rg") fills.push_back(d.operands[k]);
      if (op == "m" || op == "l" || op == "c")
        for (size_t j = 0; j < d.operands[k].size(); j += 2) {
          EXPECT_TRUE(d.operands[k][j] >= 0.7 && d.operands[k][j] <= 119.8) << name << " x " << d.operands[k][j];
          EXPECT_TRUE(d.operands[k][j + 1] >= 0.85 && d.operands[k][j + 1] <= 31.75)
              << name << " y " << d.operands[k][j + 1];
        }
    }
    // The grey shadow first, then the stamp's colour.
    EXPECT_EQ(fills, (std::vector<std::vector<double>>{{0.8, 0.8, 0.8}, colours.at(name)})) << name;
    EXPECT_EQ(d.operators.back(), "f*") << name;
  }
  // Names are compared exactly; anything else is a draft.
  EXPECT_EQ(GetStampAppearance("approved"), GetStampAppearance("Draft"));
  EXPECT_EQ(GetStampAppearance(""), GetStampAppearance("Draft"));
  EXPECT_NE(GetStampAppearance("Approved"), GetStampAppearance("Draft"));
}

TEST(Stamps, StampWithoutAppearanceStandsOnItsRectangle) {
  auto moves = [](const std::string& Entries) {
    ContentRunner r;
    r.Define(10, "<< /Subtype /Stamp " + Entries + " >>");
    RunPage(r, "", "[10 0 R]");
    return r.Calls("move");
  };
  // Worked numbers: the rectangle is 180 x 48, so scale = 48 * 30 / 1000 = 1.44, and the stamp
  // stands on (100, 452), the smaller x and y.
  const Strings approved = moves("/Name /Approved /Rect [100 500 280 452]");
  // Scaled by 0.03 of the rectangle's smaller side (1.44), standing on (100, 452).
  const Drawing d = Parse(GetStampAppearance("Approved"));
  const auto first = std::find(d.operators.begin(), d.operators.end(), "m") - d.operators.begin();
  const std::vector<double>& p = d.operands[size_t(first)];
  ASSERT_FALSE(approved.empty());
  EXPECT_EQ(approved[0], "move " + testing::RecordingCanvas::Num(100 + 1.44 * p[0]) + " " +
                             testing::RecordingCanvas::Num(452 + 1.44 * p[1]));
  // A rectangle written bottom-first gives the same picture.
  EXPECT_EQ(moves("/Name /Approved /Rect [100 452 280 500]"), approved);
  // An unknown /Name gives the same picture as no /Name: both draw Draft.
  EXPECT_EQ(moves("/Name /Unknown /Rect [100 500 280 452]"), moves("/Rect [100 500 280 452]"));
  EXPECT_NE(moves("/Name /Unknown /Rect [100 500 280 452]"), approved);
  // A rectangle of zero width gives scale 0, so nothing is drawn.
  EXPECT_TRUE(moves("/Name /Approved /Rect [100 500 100 452]").empty());
  // With an appearance, the appearance is drawn instead.
  ContentRunner r;
  r.DefineStream(20, "<< /BBox [0 0 10 10] >>", "1 0 m");
  r.Define(10, "<< /Subtype /Stamp /Name /Approved /Rect [0 0 10 10] /AP << /N 20 0 R >> >>");
  RunPage(r, "", "[10 0 R]");
  // "move 0 0" is the appearance's clip rectangle and "move 1 0" is its content, not the built-in
  // stamp.
  EXPECT_EQ(r.Calls("move"), (Strings{"move 0 0", "move 1 0"}));
}

// Pages whose annotations pdftoppm draws the same way: appearances fitted
// into their rectangles (turned by their matrix, chosen by their state),
// hidden ones, a widget, and a highlight under the content.
TEST(Annotations, PagesMatchTheReference) {
  // The Highlight's appearance multiplies its yellow into what is under it. Because it is drawn in
  // the pass before the content, the page's black bars are drawn over it.
  const std::string highlight = "/ExtGState << /M << /BM /Multiply >> >>";
  // The extra objects are numbered from 5, as /Annots and each /N show. Object 7's /AS picks the
  // orange state 13. Objects 8 and 9 are hidden by /F 2 and /F 32. Object 12 is turned by its
  // /Matrix.
  const std::string file = testing::OnePageFile(
      "", "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]",
      "0 g 20 150 160 8 re f 20 138 100 8 re f",
      {"<< /Type /Annot /Subtype /Square /Rect [10 10 60 35] /AP << /N 11 0 R >> >>",
       "<< /Type /Annot /Subtype /Square /Rect [110 10 160 35] /AP << /N 12 0 R >> >>",
       "<< /Type /Annot /Subtype /Widget /FT /Btn /Rect [10 60 90 100] /AP << /N << /On 11 0 R /Off 13 0 R >> >> "
       "/AS /Off >>",
       "<< /Type /Annot /Subtype /Square /F 2 /Rect [110 60 190 100] /AP << /N 11 0 R >> >>",
       "<< /Type /Annot /Subtype /Square /F 32 /Rect [110 60 190 100] /AP << /N 11 0 R >> >>",
       "<< /Type /Annot /Subtype /Highlight /Rect [15 130 125 162] /QuadPoints [15 162 125 162 15 130 125 130] /AP << /N 14 0 R >> >>",
       testing::StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 50]",
                             "0 0 1 rg 0 0 100 50 re f 1 0 0 rg 0 0 50 25 re f 0 1 0 RG 4 w 0 50 m 100 0 l S"),
       testing::StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Matrix [0 1 -1 0 0 0]",
                             "0 0 1 rg 0 0 100 50 re f 1 0 0 rg 0 0 50 25 re f"),
       testing::StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "1 0.5 0 rg 0 0 10 5 re f"),
       testing::StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 110 32] /Resources << " + highlight + " >>",
                             "/M gs 1 1 0 rg 0 0 110 32 re f")});
  testing::ExpectMatchesPdftoppm("annotations", file, 72);
}

// A clip that the content sets outside q/Q ends with the content: the
// annotations over the page are clipped only by their own rectangles.
TEST(Annotations, ContentClipLeftInForceDoesNotHideThem) {
  // The content's clip (10 10 40 20, set without q/Q) lies away from the widget at [60 60 180
  // 180]. The widget must still appear, clipped only by its rectangle and by its appearance's own
  // q/Q clip.
  const std::string file = testing::OnePageFile(
      "", "/Annots [5 0 R]", "0 g 10 10 40 20 re W n 0 0 200 200 re f",
      {"<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /Rect [60 60 180 180] /AP << /N 6 0 R >> >>",
       testing::StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 120 120]",
                             "q 1 1 118 118 re W n 0 0 1 rg 0 0 120 120 re f 1 0 0 rg 10 10 50 30 re f Q")});
  testing::ExpectMatchesPdftoppm("content clip and annotation", file, 72);
}

// A highlight under text drawn in an embedded font: the letters stay black
// on the yellow.
TEST(Annotations, HighlightUnderTextMatchesTheReference) {
  // The test is skipped when this system font file cannot be read.
  std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
  const std::string sans((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (sans.empty()) GTEST_SKIP() << "Liberation Sans missing";
  std::string widths = "[";
  // The space is 278 wide and the others are 500 to 740; both renderers advance by these /Widths.
  for (int c = 32; c <= 126; ++c) widths += c == 32 ? "278 " : std::to_string(500 + (c % 7) * 40) + " ";
  widths += "]";
  // Each appearance box matches its rectangle (150 - 8 = 142 by 168 - 144 = 24, and 82 by 24), so
  // the fit is the identity.
  const std::string file = testing::OnePageFile(
      "", "/Resources << /Font << /F1 5 0 R >> >> /Annots [8 0 R 9 0 R]",
      "BT /F1 20 Tf 10 150 Td (Highlighted words) Tj 0 -40 Td (and more text) Tj ET",
      {"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sans /FirstChar 32 /LastChar 126 /Widths " + widths +
           " /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
       "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 "
       "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>",
       testing::StreamObject("/Length1 " + std::to_string(sans.size()), sans),
       "<< /Type /Annot /Subtype /Highlight /Rect [8 144 150 168] /QuadPoints [8 168 150 168 8 144 150 144] "
       "/AP << /N 10 0 R >> >>",
       "<< /Type /Annot /Subtype /Highlight /Rect [8 104 90 128] /QuadPoints [8 128 90 128 8 104 90 104] "
       "/AP << /N 11 0 R >> >>",
       testing::StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 142 24] /Resources << /ExtGState << /M << "
                             "/BM /Multiply >> >> >>",
                             "/M gs 1 1 0 rg 0 0 142 24 re f"),
       testing::StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 82 24] /Resources << /ExtGState << /M << "
                             "/BM /Multiply >> >> >>",
                             "/M gs 0.5 1 0.5 rg 0 0 82 24 re f")});
  testing::ExpectMatchesPdftoppm("highlight under text", file, 100);
}

}  // namespace
}  // namespace pdf
