#include "ui/platform/screen_fit.h"

#include <algorithm>
#include <cstdint>

namespace ui::platform {
namespace {

// A stretch along one axis, wide enough for any sum of int values.
struct Span {
  int64_t start = 0;
  int64_t length = 0;
  int64_t end() const { return start + length; }
};

// How far apart two stretches lie; 0 when they meet or overlap.
int64_t gap(const Span& a, const Span& b) { return std::max<int64_t>({0, b.start - a.end(), a.start - b.end()}); }

int64_t overlap(const Span& a, const Span& b) {
  return std::max<int64_t>(0, std::min(a.end(), b.end()) - std::max(a.start, b.start));
}

// Shrinks `frame` to the length of `area`, then moves it into `area`; where
// it still sticks out, its start wins.
Span fitInto(Span frame, const Span& area) {
  frame.length = std::min(frame.length, area.length);
  if (frame.end() > area.end()) frame.start = area.end() - frame.length;
  if (frame.start < area.start) frame.start = area.start;
  return frame;
}

}  // namespace

QRect fitToScreens(const QRect& bounds, const QMargins& frame, const QList<QRect>& areas) {
  const int64_t clientWidth = std::max(1, bounds.width());
  const int64_t clientHeight = std::max(1, bounds.height());
  const int64_t frameX = int64_t(frame.left()) + frame.right();
  const int64_t frameY = int64_t(frame.top()) + frame.bottom();
  const Span outerX{bounds.left(), clientWidth + frameX};
  const Span outerY{bounds.top(), clientHeight + frameY};

  // The area holding the largest part of the frame, else the nearest one.
  const QRect* chosen = nullptr;
  int64_t bestOverlap = 0;
  double bestGap = 0;
  for (const QRect& area : areas) {
    if (area.isEmpty()) continue;
    const Span x{area.left(), area.width()};
    const Span y{area.top(), area.height()};
    const int64_t shared = overlap(outerX, x) * overlap(outerY, y);
    const double dx = double(gap(outerX, x));
    const double dy = double(gap(outerY, y));
    const double distance = dx * dx + dy * dy;
    const bool better = !chosen || shared > bestOverlap || (shared == 0 && bestOverlap == 0 && distance < bestGap);
    if (better) {
      chosen = &area;
      bestOverlap = shared;
      bestGap = distance;
    }
  }
  if (!chosen) return bounds;

  const Span fittedX = fitInto(outerX, {chosen->left(), chosen->width()});
  const Span fittedY = fitInto(outerY, {chosen->top(), chosen->height()});
  return QRect(int(fittedX.start), int(fittedY.start), int(std::max<int64_t>(1, fittedX.length - frameX)),
               int(std::max<int64_t>(1, fittedY.length - frameY)));
}

}  // namespace ui::platform
