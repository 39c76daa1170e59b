// Canvas clipping: pending clip paths, ending paths unpainted, clip capture
// and restore.
#include "pdf/canvas/picasso.h"

namespace pdf {

// The fill rule is always recorded. In the full model the path only becomes a pending clip,
// applied when the path ends, and the next GetCurrentClipRegion must capture the clip anew.
void TPDFPicasso::SetClippingPath(TPDFFillMode FillMode) {
  SetFillMode(FillMode);
  if (FModel == TPDFPicassoModel::pmGDIPlus) {
    FIsClippingPath = true;
    FNeedClipRegion = true;
  }
}

void TPDFPicasso::NullPath() {
  // The pending clip intersects the clip only when ProcessNullPath is set. FLastClipRegion is
  // cleared so that restoring a captured token afterwards is not skipped as unchanged.
  if (FModel == TPDFPicassoModel::pmGDIPlus && FPath) {
    PreparePath();
    if (FIsClippingPath) {
      if (FSettings.ProcessNullPath) FGDIPlus->GdipSetClipPath(FGraphics, FPath, gfx::CombineMode::Intersect);
      FLastClipRegion = nullptr;
      FIsClippingPath = false;
    }
    DeleteCurrentPath();
  }
  FPath = nullptr;
}

gfx::GpRegion* TPDFPicasso::GetCurrentClipRegion() {
  if (FModel != TPDFPicassoModel::pmGDIPlus) return nullptr;
  // Repeated calls return the same token until a clip change sets FNeedClipRegion again.
  if (!FNeedClipRegion) return FLastClipRegion;
  FNeedClipRegion = false;
  FLastClipRegion = nullptr;
  if (FGDIPlus->GdipCreateRegion(&FLastClipRegion) != TGPStatus::gsOk || !FLastClipRegion) return nullptr;
  FGDIPlus->GdipGetClip(FGraphics, FLastClipRegion);
  ++FClipRegionCount;
  // The list grows one capture before it is full: the 100th capture raises 100 slots to 200.
  if (size_t(FClipRegionCount) >= FClipRegions.size()) FClipRegions.resize(FClipRegions.size() + 100, nullptr);
  FClipRegions[size_t(FClipRegionCount - 1)] = FLastClipRegion;
  FOwnedRegions.insert(FLastClipRegion);
  return FLastClipRegion;
}

void TPDFPicasso::SetClippingRegion(gfx::GpRegion* ClipRegion) {
  // Restoring the current token is skipped, a non-null token that is not in FOwnedRegions is
  // ignored, and the region then replaces the whole clip.
  if (FModel != TPDFPicassoModel::pmGDIPlus || ClipRegion == FLastClipRegion) return;
  if (ClipRegion && !FOwnedRegions.count(ClipRegion)) return;
  FLastClipRegion = ClipRegion;
  FGDIPlus->GdipSetClipRegion(FGraphics, ClipRegion, gfx::CombineMode::Replace);
}

}  // namespace pdf
