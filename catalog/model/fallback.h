// Fallback files: small XML files beside a title's data that name another
// folder where data missing at its usual place can be found. The three
// readers differ only in the root element they accept:
//
//   TMaterialienFallback    "mfallback"    the material files of a tab
//   TZMaterialienFallback   "zfallback"    the files of an extra-materials feature
//   TPagePreviewFallback    "ppvfallback"  the page previews of a title
//
// The format is the root element followed by "fd" elements whose "path"
// attribute (exact name) names the folder; the last one counts.
#pragma once

#include <string>
#include <string_view>

namespace catalog {

class TFallback {
 public:
  virtual ~TFallback() = default;

  // 0 read (also when the root did not match: empty() then stays true);
  // -6 no file name; 2 the file is missing in an existing folder; 3 the
  // folder is missing; -7 the file cannot be read; -1 it holds no element.
  virtual int loadFromFile() = 0;

  bool dataLoaded() const { return fDataLoaded; }
  bool dataValid() const { return fDataValid; }
  const std::string& dataBasePath() const { return fDataBasePath; }
  // Stored in stored form.
  void setDataBasePath(std::string_view path);
  const std::string& dataBaseFile() const { return fDataBaseFile; }
  void setDataBaseFile(std::string_view file) { fDataBaseFile = file; }
  // False once a path was read.
  bool empty() const { return fEmpty; }

  // The fallback folder as an existing folder with a trailing "/": as
  // written, else (for a relative path) expanded against the current working
  // folder; empty when neither exists or no path was read.
  std::string fallbackPath32() const;
  // The same in stored form.
  std::string fallbackPathU() const;

 protected:
  int loadFallback(std::string_view rootName, std::string_view entryName);

 private:
  bool fDataLoaded = false;
  bool fDataValid = false;
  std::string fDataBasePath;
  std::string fDataBaseFile;
  std::string fFallbackPath;
  bool fEmpty = true;
};

class TMaterialienFallback : public TFallback {
 public:
  int loadFromFile() override { return loadFallback("mfallback", "fd"); }
};

class TZMaterialienFallback : public TFallback {
 public:
  int loadFromFile() override { return loadFallback("zfallback", "fd"); }
};

class TPagePreviewFallback : public TFallback {
 public:
  int loadFromFile() override { return loadFallback("ppvfallback", "fd"); }
};

}  // namespace catalog
