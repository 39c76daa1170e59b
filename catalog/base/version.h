// A four-part version number: major, minor, revision, build.
#pragma once

#include <string>
#include <string_view>

namespace catalog {

class TVersion {
 public:
  TVersion() = default;
  TVersion(int major, int minor, int revision, int build);
  explicit TVersion(std::string_view verString);

  // Splits the text at "." and blanks: one to four pieces are major, minor,
  // revision and build (missing ones 0); with five or more pieces all four
  // are 0. A piece that is not a whole number counts as 0.
  TVersion& strToVersion(std::string_view s);
  // "major.minor.revision.build".
  std::string strVersion() const;
  // -1, 0 or 1 comparing major, minor, revision; the build is not compared.
  int compare(const TVersion& v) const;

  int major() const { return fMajor; }
  int minor() const { return fMinor; }
  int revision() const { return fRevision; }
  int build() const { return fBuild; }
  void setMajor(int v) { fMajor = v; }
  void setMinor(int v) { fMinor = v; }
  void setRevision(int v) { fRevision = v; }
  void setBuild(int v) { fBuild = v; }

 private:
  int fMajor = 0;
  int fMinor = 0;
  int fRevision = 0;
  int fBuild = 0;
};

}  // namespace catalog
