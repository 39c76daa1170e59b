#include "pdf/core/gdiplus_settings.h"

namespace pdf {

void InitGDIPlusSettings(TGDIPlusSettings& Settings) { Settings = TGDIPlusSettings{}; }

}  // namespace pdf
