// Text state and positioning of the interpreter. The glyphs of a shown
// string are drawn by the font layer; until a font collection that can
// draw is present, showing a string changes nothing but the operand
// bookkeeping.
#include "pdf/render/content_run.h"
#include "pdf/render/pdf_renderer.h"

namespace pdf {
namespace {

TPDFXForm Translation(double X, double Y) { return TPDFXForm{1, 0, 0, 1, X, Y}; }

}  // namespace

void TPDFContentRun::NextLine() {
  FState.TLM = MultiplyXForm(Translation(0, -FState.TextLeading), FState.TLM);
  FState.TM = FState.TLM;
}

void TPDFContentRun::OpText(std::string_view Op) {
  if (Op == "BT") {
    FState.TM = IdentityXForm();
    FState.TLM = IdentityXForm();
  } else if (Op == "ET") {
  } else if (Op == "Tc") {
    FState.CharSpacing = PopNumber();
  } else if (Op == "Tw") {
    FState.WordSpacing = PopNumber();
  } else if (Op == "Tz") {
    FState.TextScaling = PopNumber();
  } else if (Op == "TL") {
    FState.TextLeading = PopNumber();
  } else if (Op == "Ts") {
    FState.TextRise = PopNumber();
  } else if (Op == "Tr") {
    FState.TextRenderingMode = PopInteger();
  } else if (Op == "Tf") {
    FState.TextSize = PopNumber();
    FState.TextFont = StateText(PopOperand());
    SelectTextFont();
  } else if (Op == "Td" || Op == "TD") {
    const double ty = PopNumber(), tx = PopNumber();
    if (Op == "TD") FState.TextLeading = -ty;
    FState.TLM = MultiplyXForm(Translation(tx, ty), FState.TLM);
    FState.TM = FState.TLM;
  } else if (Op == "Tm") {
    TPDFXForm m;
    m.eDy = PopNumber();
    m.eDx = PopNumber();
    m.eM22 = PopNumber();
    m.eM21 = PopNumber();
    m.eM12 = PopNumber();
    m.eM11 = PopNumber();
    FState.TM = m;
    FState.TLM = m;
  } else if (Op == "T*") {
    NextLine();
  } else if (Op == "Tj") {
    FArrayCount = 1;
    ShowGlyphs();
  } else if (Op == "'") {
    NextLine();
    FArrayCount = 1;
    ShowGlyphs();
  } else if (Op == "\"") {
    const std::string_view text = PopOperand();
    FState.CharSpacing = PopNumber();
    FState.WordSpacing = PopNumber();
    NextLine();
    PushOperand(text);
    FArrayCount = 1;
    ShowGlyphs();
  } else if (Op == "TJ") {
    if (FArrayCount > 0) ShowGlyphs();
  }
}

void TPDFContentRun::SelectTextFont() {}

void TPDFContentRun::ShowGlyphs() {
  // Without a current font nothing is shown and the text matrix stays.
}

}  // namespace pdf
