/*
 * Parses, prints and compares four-part version numbers. strToVersion resets every part, splits at
 * dots and blanks while skipping empty pieces, and fills the parts in order. strVersion prints all
 * four parts, and compare looks at the first three only.
 */
#include "catalog/base/version.h"

#include <vector>

#include "catalog/sys/text.h"

namespace catalog {

TVersion::TVersion(int major, int minor, int revision, int build)
    : fMajor(major), fMinor(minor), fRevision(revision), fBuild(build) {}

TVersion::TVersion(std::string_view verString) { strToVersion(verString); }

TVersion& TVersion::strToVersion(std::string_view s) {
  // The reset comes first, so rejected or partly numeric text leaves zeros instead of old parts.
  fMajor = fMinor = fRevision = fBuild = 0;
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // i runs up to size() so the last piece is closed without a trailing separator, and "1..2" gives
  // the pieces "1" and "2".
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.' || s[i] == ' ') {
      // Empty pieces (separators side by side) are not counted.
      const std::string_view piece = s.substr(start, i - start);
      if (!piece.empty()) pieces.push_back(piece);
      start = i + 1;
    }
  }
  // With five or more pieces all parts stay 0, so "1.2.3.4.5" gives 0.0.0.0.
  if (pieces.empty() || pieces.size() > 4) return *this;
  int* fields[] = {&fMajor, &fMinor, &fRevision, &fBuild};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A non-numeric piece keeps the 0 from the reset, so "1.x.3" gives 1.0.3.0.
    if (const auto n = sys::parseWholeNumber(pieces[i])) *fields[i] = *n;
  }
  return *this;
}

std::string TVersion::strVersion() const {
  return std::to_string(fMajor) + "." + std::to_string(fMinor) + "." + std::to_string(fRevision) + "." +
         std::to_string(fBuild);
}

int TVersion::compare(const TVersion& v) const {
  const int a[] = {fMajor, fMinor, fRevision};
  const int b[] = {v.fMajor, v.fMinor, v.fRevision};
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace catalog
