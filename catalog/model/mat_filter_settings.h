// The materials filter: a mode (none, by chapter, by page), a page interval
// and a list of chapter numbers. Every materials list owns one; the user
// interface keeps one more for the current selection and copies it into the
// lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

enum class TMatFilterMode : uint8_t { fmNone, fmKapitel, fmSeite };

enum TFromTo { minPage = 0, maxPage = 1 };

// The first and the last page. A first page of 0 or less means that no
// interval is set; -1, -1 is the cleared value.
using TPageInterval = std::array<int32_t, 2>;

class TMatFilterSettings {
 public:
  static constexpr TPageInterval kClearedInterval{-1, -1};
  // Chapter texts are split into at most this many levels.
  static constexpr int kMaxChapterLevels = 6;

  TMatFilterSettings() = default;

  TMatFilterMode filterMode() const { return fFilterMode; }
  // Stores the mode, then clears the page interval and the chapters, whatever
  // the mode.
  void setFilterMode(TMatFilterMode mode);

  TPageInterval pageRange() const { return fFilterPageRange; }
  void clearPageInterval() { fFilterPageRange = kClearedInterval; }
  // Takes the interval over when none is set (first page <= 0); otherwise
  // widens the current one by an interval that touches or overlaps one of
  // its ends. An interval apart from the current one, or one enclosing it on
  // both sides, changes nothing.
  void addPageInterval(const TPageInterval& interval);

  const std::vector<std::string>& chapters() const { return fFilterChapters; }
  std::vector<std::string>& chapters() { return fFilterChapters; }
  void setChapters(std::vector<std::string> chapters) { fFilterChapters = std::move(chapters); }

  // Makes this a copy of source (nothing for null): its mode, its interval
  // and its chapters.
  void assign(const TMatFilterSettings* sourceSettings);

  // 1 when chapterString lies in the index-th filter chapter (the same
  // chapter or one below it, compared level by level in exact case), else 0.
  int compareChapters(int index, std::string_view chapterString) const;

  // True when the filter narrows the list: by chapter with at least one
  // chapter, or by page with an interval whose both ends are above 0.
  bool isActive() const;

 private:
  TMatFilterMode fFilterMode = TMatFilterMode::fmNone;
  TPageInterval fFilterPageRange = kClearedInterval;
  std::vector<std::string> fFilterChapters;
};

}  // namespace catalog
