// Extra files a title names, for example its replacements for the program's
// information file (type 3) and help file (type 2).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

class TExtraFile {
 public:
  // path is kept in stored form with a trailing "/"; a folder part of
  // aFileName moves onto the path, leaving the bare name.
  TExtraFile(int32_t aTyp, std::string_view aPath, std::string_view aFileName, std::string_view aCaption);

  int32_t typ() const { return fTyp; }
  const std::string& path() const { return fPathName; }
  const std::string& fileName() const { return fFileName; }
  const std::string& caption() const { return fCaption; }

 private:
  int32_t fTyp;
  std::string fPathName;
  std::string fFileName;
  std::string fCaption;
};

class TExtraFiles {
 public:
  int count() const { return static_cast<int>(fFiles.size()); }
  void add(std::unique_ptr<TExtraFile> file) { fFiles.push_back(std::move(file)); }
  // Null outside the list.
  TExtraFile* getExtraFile(int index) const;
  // The first entry of type 3 (information) or 2 (help); null when none.
  TExtraFile* altInfoFile() const { return firstOfType(3); }
  TExtraFile* altHelpFile() const { return firstOfType(2); }

 private:
  TExtraFile* firstOfType(int32_t typ) const;
  std::vector<std::unique_ptr<TExtraFile>> fFiles;
};

}  // namespace catalog
