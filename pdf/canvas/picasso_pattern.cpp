// Pattern brushes of the canvas. Until patterns and shadings are prepared for
// painting, every pattern paints in the solid fill colour.
#include "pdf/canvas/picasso.h"

namespace pdf {

bool TPDFPicasso::PatternPaintsWithBrush(TZJQPattern*) const { return false; }

gfx::GpBrush* TPDFPicasso::CreatePatternBrush(TZJQPattern*) { return nullptr; }

}  // namespace pdf
