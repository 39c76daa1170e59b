// Marked and optional content: which content the groups of the renderer's
// list hide, on the recording canvas, and pages with optional content
// against pdftoppm.
#include <gtest/gtest.h>

#include "pdf/render/render_fixture_util.h"
#include "pdf/render/render_test_util.h"

namespace pdf {
namespace {

using testing::ContentRunner;

// Groups 20 and 21 hidden, 22 and 23 shown; membership dictionaries over
// them as the resources' /Properties name them.
constexpr const char* kProperties =
    "<< /Properties << /H1 20 0 R /H2 21 0 R /S1 22 0 R /S2 23 0 R "
    "/AllOnShown 30 0 R /AllOnMixed 31 0 R /AnyOnMixed 32 0 R /AnyOnHidden 33 0 R /AllOffHidden 34 0 R "
    "/AllOffMixed 35 0 R /AnyOffMixed 36 0 R /AnyOffShown 37 0 R /Empty 38 0 R /EmptyAllOn 39 0 R "
    "/Single 40 0 R /Unknown 41 0 R /Direct << /Type /OCG >> /NoDict 42 0 R >> "
    "/XObject << /Fm 50 0 R >> /Shading << /Sh 51 0 R >> >>";

void DefineGroups(ContentRunner& r, bool WithStates = true) {
  for (int n = 20; n <= 23; ++n) {
    r.Define(n, "<< /Type /OCG /Name (g" + std::to_string(n) + ") >>");
    if (WithStates) r.Renderer.FOCGStateList.push_back({r.Book.store.NewIndirectRef(n, 0), n >= 22});
  }
  r.Define(30, "<< /Type /OCMD /OCGs [22 0 R 23 0 R] /P /AllOn >>");
  r.Define(31, "<< /Type /OCMD /OCGs [20 0 R 22 0 R] /P /AllOn >>");
  r.Define(32, "<< /Type /OCMD /OCGs [20 0 R 22 0 R] /P /AnyOn >>");
  r.Define(33, "<< /Type /OCMD /OCGs [20 0 R 21 0 R] >>");
  r.Define(34, "<< /Type /OCMD /OCGs [20 0 R 21 0 R] /P /AllOff >>");
  r.Define(35, "<< /Type /OCMD /OCGs [20 0 R 22 0 R] /P /AllOff >>");
  r.Define(36, "<< /Type /OCMD /OCGs [20 0 R 22 0 R] /P /AnyOff >>");
  r.Define(37, "<< /Type /OCMD /OCGs [22 0 R 23 0 R] /P /AnyOff >>");
  r.Define(38, "<< /Type /OCMD >>");
  r.Define(39, "<< /Type /OCMD /OCGs [] /P /AllOn >>");
  r.Define(40, "<< /Type /OCMD /OCGs 20 0 R /P /AllOn >>");
  r.Define(41, "<< /Type /OCMD /OCGs [22 0 R] /P /Sometimes >>");
  r.Define(42, "(not a dictionary)");
  r.DefineStream(50, "<< /Subtype /Form /BBox [0 0 10 10] >>", "0 0 9 9 re f");
  r.Define(51, "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
               "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>");
}

// Whether a filled rectangle inside Open ... EMC is painted.
TEST(MarkedContent, GroupsAndMembershipPolicies) {
  struct Case {
    const char* open;
    bool painted;
  } cases[] = {
      {"/OC /H1 BDC", false},
      {"/OC /S1 BDC", true},
      {"/OC /H1 BDC /OC /S1 BDC", false},  // nested content can only hide
      {"/OC /S1 BDC /OC /H1 BDC", false},
      {"/OC /AllOnShown BDC", true},
      {"/OC /AllOnMixed BDC", false},
      {"/OC /AnyOnMixed BDC", true},
      {"/OC /AnyOnHidden BDC", false},  // no /P reads as AnyOn
      {"/OC /AllOffHidden BDC", true},
      {"/OC /AllOffMixed BDC", false},
      {"/OC /AnyOffMixed BDC", true},
      {"/OC /AnyOffShown BDC", false},
      {"/OC /Empty BDC", false},  // AnyOn over no groups
      {"/OC /EmptyAllOn BDC", true},
      {"/OC /Single BDC", false},  // a single group by reference
      {"/OC /Unknown BDC", false},
      {"/OC /H1 BDC /OC /AllOffHidden BDC", true},  // a membership dictionary decides alone
      {"/OC /Direct BDC", true},
      {"/OC /NoDict BDC", true},
      {"/OC /Missing BDC", true},
      {"/OC <</Type /OCG>> BDC", true},
      {"/Span <</ActualText (x)>> BDC /OC /H1 BMC", true},  // BMC takes no properties
      {"/Artifact BMC", true},
  };
  for (const Case& c : cases) {
    ContentRunner r;
    DefineGroups(r);
    r.Run(std::string(c.open) + " 0 0 1 1 re f EMC EMC EMC 0 0 2 2 re f", kProperties);
    EXPECT_EQ(r.Calls("fill").size(), c.painted ? 2u : 1u) << c.open;
  }
}

TEST(MarkedContent, WithoutStatesEveryGroupIsShown) {
  struct Case {
    const char* name;
    bool painted;
  } cases[] = {{"/H1", true}, {"/AllOnMixed", true}, {"/AnyOffMixed", false}, {"/AllOffHidden", false}};
  for (const Case& c : cases) {
    ContentRunner r;
    DefineGroups(r, false);
    r.Run(std::string("/OC ") + c.name + " BDC 0 0 1 1 re f EMC", kProperties);
    EXPECT_EQ(r.Calls("fill").size(), c.painted ? 1u : 0u) << c.name;
  }
}

TEST(MarkedContent, HiddenContentKeepsItsStateButPaintsNothing) {
  ContentRunner r;
  DefineGroups(r);
  r.Run("/OC /H1 BDC 0 0 1 rg 2 w q 0 0 5 5 re W n 0 0 1 1 re f 0 0 1 1 re S /Fm Do /Sh sh Q "
        "1 0 0 1 5 5 cm 0 0 1 1 re W n EMC 0 0 1 1 re f",
        kProperties);
  // One fill, after EMC: in the colour and the matrix set while hidden, and
  // inside the clip set there.
  EXPECT_EQ(r.Calls("fill").size(), 1u);
  EXPECT_EQ(r.Calls("stroke").size(), 0u);
  EXPECT_EQ(r.Calls("fillclip").size(), 0u);
  EXPECT_EQ(r.Canvas.FillColor, 0xFF0000u);
  EXPECT_EQ(r.Calls("move").back(), "move 5 5");
  EXPECT_EQ(r.Canvas.Clip.size(), 1u);
}

TEST(MarkedContent, UnbalancedEndsShowContent) {
  ContentRunner r;
  DefineGroups(r);
  r.Run("EMC 0 0 1 1 re f /OC /H1 BDC EMC EMC 0 0 1 1 re f", kProperties);
  EXPECT_EQ(r.Calls("fill").size(), 2u);
}

TEST(MarkedContent, FormsWithOptionalContent) {
  ContentRunner r;
  DefineGroups(r);
  r.DefineStream(52, "<< /Subtype /Form /BBox [0 0 10 10] /OC 20 0 R >>", "0 0 1 1 re f");
  r.DefineStream(53, "<< /Subtype /Form /BBox [0 0 10 10] /OC 34 0 R >>", "0 0 1 1 re f");
  // A form in a hidden group is not drawn; one whose membership is
  // visible is, but not inside hidden content.
  r.Run("/Hidden Do /Visible Do /OC /H1 BDC /Visible Do EMC",
        "<< /Properties << /H1 20 0 R >> /XObject << /Hidden 52 0 R /Visible 53 0 R >> >>");
  EXPECT_EQ(r.Calls("fill").size(), 1u);
}

// Pages whose optional content pdftoppm draws the same way: groups off in
// the default view, nested groups, each membership policy, a hidden form
// and hidden inline images.
TEST(MarkedContent, PagesMatchTheReference) {
  const std::string catalog =
      "/OCProperties << /OCGs [5 0 R 6 0 R 7 0 R] /D << /Order [5 0 R 6 0 R 7 0 R] /OFF [6 0 R 7 0 R] >> >>";
  const std::string resources =
      "/Resources << /Properties << /On 5 0 R /Off 6 0 R /Off2 7 0 R /AllOn 8 0 R /AnyOn 9 0 R /AllOff 10 0 R "
      "/AnyOff 11 0 R >> /XObject << /Fm 12 0 R >> >>";
  auto square = [](int i, const char* colour) {
    const int x = 10 + (i % 4) * 48, y = 10 + (i / 4) * 48;
    return std::string(colour) + " rg " + std::to_string(x) + " " + std::to_string(y) + " 40 40 re f ";
  };
  const std::string image = std::string("q 40 0 0 40 10 154 cm BI /W 2 /H 2 /BPC 8 /CS /G ID ") +
                            std::string("\x00\x55\xAA\xFF", 4) + " EI Q ";
  const std::string content =
      "/OC /On BDC " + square(0, "1 0 0") + "EMC /OC /Off BDC " + square(1, "0 0 1") + "EMC " +
      "/OC /On BDC /OC /Off BDC " + square(2, "0 1 0") + "EMC " + square(3, "0.5 0.5 0") + "EMC " +
      "/OC /AllOn BDC " + square(4, "1 0 1") + "EMC /OC /AnyOn BDC " + square(5, "0 1 1") + "EMC " +
      "/OC /AllOff BDC " + square(6, "0.3 0.3 0.3") + "EMC /OC /AnyOff BDC " + square(7, "1 0.5 0") + "EMC " +
      "/OC /Off BDC /Fm Do " + image + "EMC " + square(9, "0 0 0.4") + "/Fm Do";
  const std::string file = testing::OnePageFile(
      catalog, resources, content,
      {"<< /Type /OCG /Name (on) >>", "<< /Type /OCG /Name (off) >>", "<< /Type /OCG /Name (off too) >>",
       "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOn >>", "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOn >>",
       "<< /Type /OCMD /OCGs [6 0 R 7 0 R] /P /AllOff >>", "<< /Type /OCMD /OCGs [6 0 R 7 0 R] /P /AnyOff >>",
       testing::StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200]",
                             "0 0.6 0 rg 150 110 40 40 re f")});
  testing::ExpectMatchesPdftoppm("optional content", file, 72);
}

}  // namespace
}  // namespace pdf
