#pragma once
// The graphics state of one content run: colours and colour spaces, line
// and dash state, the current transformation, the text state, alpha and
// blend mode, and the clip region saved with it. q pushes a copy, Q takes
// it back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/canvas/pdf_matrix.h"
#include "pdf/canvas/picasso.h"
#include "pdf/render/render_canvas.h"

namespace pdf {

class TZJQPattern;

// Texts and dash arrays the state copies at every q are kept short: a
// hostile name or dash array must not be copied thousands of times.
inline constexpr size_t kMaxStateText = 256;
inline constexpr size_t kMaxDashes = 256;

// Value, cut to kMaxStateText bytes.
inline std::string StateText(std::string_view Value) {
  return std::string(Value.substr(0, kMaxStateText));
}

struct TPDFGraphicsState {
  double XPos = 110, YPos = 700;  // current point, device pixels
  TColor FillColor = 0;
  TPDFCMYKColor FillColorCMYK;
  TZJQPattern* FillPattern = nullptr;  // owned by the renderer's pattern cache
  TColor StrokeColor = 0;
  // Colour-space designators: "DeviceGray", "DeviceRGB", "DeviceCMYK",
  // "Separation" / "DeviceN" / "Indexed" / "Lab" + handle, or "Pattern"
  // [+ "[" base "]"] [+ ":" pattern name].
  std::string FillColorSpace = "DeviceGray";
  std::string StrokeColorSpace = "DeviceGray";
  TZJQPattern* StrokePattern = nullptr;
  std::string AlternateFillCS;
  double LineWidth = 1.0;
  int32_t LineCap = 0, LineJoin = 0;
  double MiterLimit = 10.0;
  TPDFXForm CTM = IdentityXForm();
  TPDFXForm TM = IdentityXForm(), TLM = IdentityXForm();
  double TextScaling = 100;
  double TextSize = 12;
  std::string TextFont;  // "/Name", or "num gen R"
  double TextLeading = 0, CharSpacing = 0, WordSpacing = 0, TextRise = 0;
  int32_t TextRenderingMode = 0;
  double StrokeAlpha = 1.0, FillAlpha = 1.0;
  TPDFBlendMode BlendMode = TPDFBlendMode::bmNormal;
  TPDFClipHandle ClipRegion = 0;
  double DashPhase = 0;
  std::vector<double> DashArray;
  bool Knockout = false;
  bool Softmask = false;
};

}  // namespace pdf
