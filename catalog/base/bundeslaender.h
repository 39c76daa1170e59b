// The federal states a title is made for.
#pragma once

#include <string>
#include <string_view>

#include "catalog/base/catalog_types.h"

namespace catalog {

class TBundeslaender {
 public:
  // The 14 states from Berlin to Schleswig-Holstein (not Saarland and
  // Thüringen), status blStateAll, separator "/".
  TBundeslaender();

  void clear();
  int count() const { return static_cast<int>(fBundeslaenderListe.size()); }

  // Short names joined with nothing between them.
  std::string kurzListe() const;
  // Sets the list from short names: "" changes nothing; a text with ","
  // takes each piece as written (an empty last piece is left out), status
  // blStateMulti; "ALL" in any case gives the 14 states of the constructor,
  // status blStateAll; any other text one state, status blStateSingle.
  // Throws ECatalogError "Unbekanntes Länderkürzel (%s)" for a piece that is
  // no short name; the list is then left as it was.
  void setKurzListe(std::string_view value);
  // Long names joined by the separator.
  std::string langListe() const;
  TBlArray blListe() const { return fBundeslaenderListe; }
  void setBlListe(const TBlArray& list) { fBundeslaenderListe = list; }
  TBlState status() const { return fStatus; }
  // "nicht definiert" for blStateUndefined, else empty.
  std::string stateName() const;
  char seperator() const { return fLandSeperator; }
  void setSeperator(char c) { fLandSeperator = c; }

  // Names of a state; empty for a value outside the 16 states.
  static std::string getLandStrKurz(TBundesLand bula);
  static std::string getLandStrLang(TBundesLand bula);
  // The text itself when it is one of the 16 short names (exact case), else empty.
  static std::string getLandStrKurz(std::string_view bulaKurzStr);
  // The long name of a short name, else empty.
  static std::string getLandStrLang(std::string_view bulaKurzStr);
  // The state of a short name (exact case); throws ECatalogError
  // "Unbekanntes Länderkürzel (%s)" for any other text.
  static TBundesLand bulaStrToBundesland(std::string_view bulaKurzStr);

 private:
  static TBlArray firstFourteen();

  TBlArray fBundeslaenderListe;
  TBlState fStatus = TBlState::blStateAll;
  char fLandSeperator = '/';
};

}  // namespace catalog
