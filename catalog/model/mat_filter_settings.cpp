#include "catalog/model/mat_filter_settings.h"

namespace catalog {

namespace {

// Splits a chapter text at "." into at most kMaxChapterLevels levels; the
// rest of a longer text is ignored. An empty text between two points, or
// after a final point, is a level of its own.
std::vector<std::string_view> chapterLevels(std::string_view text) {
  std::vector<std::string_view> levels;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      levels.push_back(text.substr(start));
      break;
    }
    levels.push_back(text.substr(start, dot - start));
    if (static_cast<int>(levels.size()) == TMatFilterSettings::kMaxChapterLevels) break;
    start = dot + 1;
  }
  return levels;
}

}  // namespace

void TMatFilterSettings::setFilterMode(TMatFilterMode mode) {
  fFilterMode = mode;
  clearPageInterval();
  fFilterChapters.clear();
}

void TMatFilterSettings::addPageInterval(const TPageInterval& interval) {
  int32_t& first = fFilterPageRange[minPage];
  int32_t& last = fFilterPageRange[maxPage];
  const int32_t a = interval[minPage];
  const int32_t b = interval[maxPage];
  if (first <= 0) {
    fFilterPageRange = interval;
    return;
  }
  // Upper end: an interval starting right after the current one, or one that
  // overlaps the upper end and reaches further.
  if (static_cast<int64_t>(a) == static_cast<int64_t>(last) + 1) {
    last = b;
  } else if (first <= a && a <= last && last < b) {
    last = b;
  }
  // Lower end, with the upper end as it now is.
  if (static_cast<int64_t>(b) + 1 == first) {
    first = a;
  } else if (first <= b && b <= last && a < first) {
    first = a;
  }
}

void TMatFilterSettings::assign(const TMatFilterSettings* sourceSettings) {
  if (!sourceSettings) return;
  setFilterMode(sourceSettings->fFilterMode);
  addPageInterval(sourceSettings->fFilterPageRange);
  fFilterChapters.insert(fFilterChapters.end(), sourceSettings->fFilterChapters.begin(),
                         sourceSettings->fFilterChapters.end());
}

int TMatFilterSettings::compareChapters(int index, std::string_view chapterString) const {
  if (fFilterChapters.empty() || chapterString.empty() || index < 0 ||
      index >= static_cast<int>(fFilterChapters.size())) {
    return 0;
  }
  const auto filter = chapterLevels(fFilterChapters[static_cast<std::size_t>(index)]);
  const auto levels = chapterLevels(chapterString);
  if (levels.size() < filter.size()) return 0;
  for (std::size_t i = 0; i < filter.size(); ++i) {
    if (levels[i] != filter[i]) return 0;
  }
  return 1;
}

bool TMatFilterSettings::isActive() const {
  switch (fFilterMode) {
    case TMatFilterMode::fmKapitel: return !fFilterChapters.empty();
    case TMatFilterMode::fmSeite: return fFilterPageRange[minPage] > 0 && fFilterPageRange[maxPage] > 0;
    case TMatFilterMode::fmNone: break;
  }
  return false;
}

}  // namespace catalog
