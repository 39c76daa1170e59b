// One bookmark of the user on a title, a book page, a chapter or a material;
// a folder entry stands for a title in the bookmark list.
//
// Times are whole seconds since 1970-01-01 00:00 of the local clock (no time
// zone conversion) in 64 bits; 0 means never.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/model/mat_filter_settings.h"
#include "catalog/model/materialien.h"

namespace catalog {

enum class TBookmarkType { bmkUndef, bmkBookmark, bmkFolder, bmkSeparator };

// A date-time counted in days since 1899-12-30 00:00 (the desktop
// framework's form) to local-clock seconds, rounded to the nearest second
// (ties to even), and back.
int64_t DateTimeToUnixTime(double dateTime);
double UnixTimeToDateTime(int64_t seconds);

class Tqv2Bookmark {
 public:
  // A bookmark without type, added now.
  Tqv2Bookmark();

  TBookmarkType typ() const { return fType; }
  void setTyp(TBookmarkType t) { fType = t; }
  // A folder read from a file of the older format.
  bool version10() const { return fVersion10; }
  void setVersion10(bool v) { fVersion10 = v; }
  bool deleted() const { return fDeleted; }
  void setDeleted(bool v) { fDeleted = v; }
  const std::string& lehrwerkGUID() const { return fLWGUID; }
  void setLehrwerkGUID(std::string_view v) { fLWGUID = v; }
  const std::string& lehrwerkISBN() const { return fLWISBN; }
  void setLehrwerkISBN(std::string_view v) { fLWISBN = v; }
  const std::string& matGUID() const { return fMatGUID; }
  void setMatGUID(std::string_view v) { fMatGUID = v; }
  const std::string& titel() const { return fTitel; }
  void setTitel(std::string_view v) { fTitel = v; }
  int seite() const { return fSeite; }
  void setSeite(int v) { fSeite = v; }
  const std::string& kapitel() const { return fKapitel; }
  void setKapitel(std::string_view v) { fKapitel = v; }
  TMatFilterMode filterMode() const { return fFilterMode; }
  void setFilterMode(TMatFilterMode v) { fFilterMode = v; }
  const std::string& bemerkung() const { return fBemerkung; }
  void setBemerkung(std::string_view v) { fBemerkung = v; }
  int tabSheet() const { return fTabSheet; }
  void setTabSheet(int v) { fTabSheet = v; }
  TMatListType matListType() const { return fMatListType; }
  void setMatListType(TMatListType v) { fMatListType = v; }
  int docIndex() const { return fDocIndex; }
  void setDocIndex(int v) { fDocIndex = v; }
  const std::string& docName() const { return fDocName; }
  void setDocName(std::string_view v) { fDocName = v; }
  const std::string& docTitle() const { return fDocTitle; }
  void setDocTitle(std::string_view v) { fDocTitle = v; }
  int64_t addDate() const { return fAddDate; }
  void setAddDate(int64_t v) { fAddDate = v; }
  int64_t modifyDate() const { return fModify; }
  void setModifyDate(int64_t v) { fModify = v; }
  int64_t lastVisit() const { return fLastVisit; }
  void setLastVisit(int64_t v) { fLastVisit = v; }

  // The times in decimal.
  std::string strAddDate() const { return std::to_string(fAddDate); }
  std::string strModifyDate() const { return std::to_string(fModify); }
  std::string strLastVisit() const { return std::to_string(fLastVisit); }
  // "dd.mm.yyyy HH:MM:SS" of a time; "-" for a modification or visit time
  // of 0.
  std::string dateStrAdd() const;
  std::string dateStrModify() const;
  std::string dateStrVisit() const;

 private:
  TBookmarkType fType = TBookmarkType::bmkUndef;
  bool fVersion10 = false;
  bool fDeleted = false;
  std::string fLWGUID;
  std::string fLWISBN;
  std::string fMatGUID;
  std::string fTitel;
  int fSeite = -1;
  std::string fKapitel;
  TMatFilterMode fFilterMode = TMatFilterMode::fmSeite;
  std::string fBemerkung;
  int fTabSheet = -1;
  TMatListType fMatListType = TMatListType::mltOhne;
  int fDocIndex = -1;
  std::string fDocName;
  std::string fDocTitle;
  int64_t fAddDate;
  int64_t fModify = 0;
  int64_t fLastVisit = 0;
};

}  // namespace catalog
