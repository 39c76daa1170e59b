// A title as the title selection shows it: title text, ISBN, federal
// states, vendor, installed state, two thumbnails, and where its title file
// lies; loadDetails reads the title file into a TLehrwerkDetails.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/base/bundeslaender.h"
#include "catalog/base/catalog_types.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/base/release.h"
#include "catalog/sys/bitmap24.h"

namespace catalog {

// Draws a line of text onto a bitmap with its top-left corner at (x, y): the
// catalog has no fonts of its own, so the user interface sets a painter.
struct TPlaceholderTextStyle {
  std::string fontName = "Arial";
  int pointSize = 8;
  uint32_t color = 0x0000FF;       // 0x00BBGGRR: red
  uint32_t background = 0xFFFFFF;  // white
};
using TTextPainter =
    std::function<void(sys::Bitmap24& bitmap, int x, int y, std::string_view text, const TPlaceholderTextStyle& style)>;

class TLehrwerk {
 public:
  // Results of loadDetails beside those of TLehrwerkDetails::loadFromFile:
  // the title file made a reader fail (an unknown federal state, a release
  // block that does not read, ...), or its first element is not book.
  static constexpr int kDetailsReadError = -5;
  static constexpr int kDetailsNotATitleFile = -6;

  explicit TLehrwerk(int projektIndex);
  ~TLehrwerk();
  TLehrwerk(const TLehrwerk&) = delete;
  TLehrwerk& operator=(const TLehrwerk&) = delete;

  int projektIndex() const { return fProjektIndex; }
  const std::string& dataBasePath() const { return fDataBasePath; }
  // Stored form with a trailing "/".
  void setDataBasePath(std::string_view p);
  const std::string& dataBaseFile() const { return fDataBaseFile; }
  void setDataBaseFile(std::string_view f) { fDataBaseFile = f; }
  const std::string& virtualDBPath() const { return fVirtualDBPath; }
  void setVirtualDBPath(std::string_view p);
  const std::string& virtualDBPathRivo() const { return fVirtualDBPathRivo; }
  void setVirtualDBPathRivo(std::string_view p);
  // Candidate base folders of the title's data (stored form).
  const std::vector<std::string>& basicDirectories() const { return fBasicDirectories; }
  // Appends every line of the list (nothing for null).
  void setBasicDirectories(const std::vector<std::string>* dirs);

  const std::string& titel() const { return fTitel; }
  void setTitel(std::string_view t) { fTitel = t; }
  TVendorID vendor() const { return fVendor; }
  void setVendor(TVendorID v) { fVendor = v; }
  TBundeslaender& bundeslaender() { return fBundeslaender; }
  const TBundeslaender& bundeslaender() const { return fBundeslaender; }
  // The long names of the federal states; empty for all states; "nicht
  // definiert" for an undefined list unless showNAVerbose is cleared.
  std::string laendername() const;
  bool showNAVerbose() const { return fShowNAVerbose; }
  void setShowNAVerbose(bool v) { fShowNAVerbose = v; }
  const std::string& typ() const { return fType; }
  void setTyp(std::string_view t) { fType = t; }
  const std::string& ISBN() const { return fISBN; }
  void setISBN(std::string_view i) { fISBN = i; }
  // The order number cut from the ISBN.
  std::string bestellnummer() const;
  bool isInstalled() const { return fInstalled; }
  void setInstalled(bool v) { fInstalled = v; }
  bool tagged() const { return fTagged; }
  void setTagged(bool v) { fTagged = v; }
  const TRelease* release() const { return fRelease.get(); }

  // The installed or the not-installed thumbnail, by the installed state.
  const sys::Bitmap24& thumbnail() const { return fInstalled ? fThumbInstalled : fThumbUnInstalled; }
  const sys::Bitmap24& thumbnailInstalled() const { return fThumbInstalled; }
  const sys::Bitmap24& thumbnailUnInstalled() const { return fThumbUnInstalled; }
  const std::string& thumbPath() const { return fThumbPath; }
  // Stored form with a trailing "/".
  void setThumbPath(std::string_view p);
  const std::string& thumbIFileName() const { return fThumbFileName; }
  void setThumbIFileName(std::string_view f) { fThumbFileName = f; }
  const std::string& thumbUFileName() const { return fThumbUnFileName; }
  void setThumbUFileName(std::string_view f) { fThumbUnFileName = f; }
  int thumbLoadResultI() const { return fLoadResultI; }
  int thumbLoadResultU() const { return fLoadresultU; }

  // Load the thumbnail BMP: 0 loaded; -1 no file name; 2 the file is
  // missing (the bitmap gets the placeholder picture); 33 it cannot be read
  // as a bitmap; 34 the bitmap is empty.
  int loadIThumb();
  int loadUThumb();

  // Reads the title file into the details (created when there are none).
  // The result of TLehrwerkDetails::loadFromFile, or kDetailsReadError when
  // a reader failed on the file (the details keep what was read), or
  // kDetailsNotATitleFile when the file's first element is not book.
  int loadDetails();
  void freeDetails() { fDetails.reset(); }
  TLehrwerkDetails* details() const { return fDetails.get(); }

  // The 200 x 400 picture shown for a missing thumbnail file: white, a red
  // frame and the text "404 File not found" through the text painter.
  static sys::Bitmap24 placeholderPicture();
  // Sets the painter of the placeholder text; without one the text is left
  // out. Set it once at start-up, before titles are read.
  static void setTextPainter(TTextPainter painter);

 private:
  int loadThumb(const std::string& fileName, sys::Bitmap24& bitmap);

  int fProjektIndex;
  TBundeslaender fBundeslaender;
  std::string fType = "sb";
  TVendorID fVendor = TVendorID::veUnDef;
  bool fShowNAVerbose = true;
  bool fInstalled = false;
  bool fTagged = false;
  std::unique_ptr<TRelease> fRelease;
  std::string fTitel;
  std::string fISBN;
  std::string fThumbPath;
  std::string fThumbFileName;
  std::string fThumbUnFileName;
  sys::Bitmap24 fThumbInstalled;
  sys::Bitmap24 fThumbUnInstalled;
  int fLoadResultI = -200;
  int fLoadresultU = -200;
  std::string fDataBasePath;
  std::string fVirtualDBPath;
  std::string fVirtualDBPathRivo;
  std::string fDataBaseFile;
  std::vector<std::string> fBasicDirectories;
  std::unique_ptr<TLehrwerkDetails> fDetails;
};

// A list of titles that it does not own.
class TLehrwerke {
 public:
  int count() const { return static_cast<int>(fItems.size()); }
  void add(TLehrwerk* lw) { fItems.push_back(lw); }
  void clear() { fItems.clear(); }
  // Null for an index outside the list.
  TLehrwerk* getLehrwerk(int index) const;
  // Sorts by title, ignoring case, in German order (an exchange sort: the
  // order of equal titles follows from its exchanges).
  void sortByTitle();
  void unTaggAll();
  const std::vector<TLehrwerk*>& items() const { return fItems; }

 private:
  std::vector<TLehrwerk*> fItems;
};

}  // namespace catalog
