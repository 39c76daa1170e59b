#include "catalog/base/bundeslaender.h"

#include <array>

#include "catalog/base/catalog_error.h"
#include "catalog/sys/text.h"

namespace catalog {

namespace {

struct LandNames {
  const char* kurz;
  const char* lang;
};

constexpr std::array<LandNames, kBundeslandCount> kLaender = {{
    {"BE", "Berlin"},
    {"BB", "Brandenburg"},
    {"BW", "Baden-Württemberg"},
    {"BY", "Bayern"},
    {"HB", "Bremen"},
    {"HE", "Hessen"},
    {"HH", "Hamburg"},
    {"MV", "Mecklenburg-Vorpommern"},
    {"NI", "Niedersachsen"},
    {"NW", "Nordrhein-Westfalen"},
    {"RP", "Rheinland-Pfalz"},
    {"SN", "Sachsen"},
    {"ST", "Sachsen-Anhalt"},
    {"SH", "Schleswig-Holstein"},
    {"SL", "Saarland"},
    {"TH", "Thüringen"},
}};

int indexOf(TBundesLand bula) { return static_cast<int>(bula); }

}  // namespace

TBlArray TBundeslaender::firstFourteen() {
  TBlArray list;
  for (int i = 0; i <= indexOf(TBundesLand::blSchleswigHolstein); ++i) list.push_back(static_cast<TBundesLand>(i));
  return list;
}

TBundeslaender::TBundeslaender() : fBundeslaenderListe(firstFourteen()) {}

void TBundeslaender::clear() {
  fBundeslaenderListe.clear();
  fStatus = TBlState::blStateUndefined;
}

std::string TBundeslaender::kurzListe() const {
  std::string out;
  for (const auto b : fBundeslaenderListe) out += getLandStrKurz(b);
  return out;
}

void TBundeslaender::setKurzListe(std::string_view value) {
  if (value.empty()) return;
  TBlArray list;
  TBlState status;
  if (value.find(',') != std::string_view::npos) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = value.find(',', start);
      const std::string_view piece = value.substr(start, comma == std::string_view::npos ? comma : comma - start);
      if (comma == std::string_view::npos) {
        if (!piece.empty()) list.push_back(bulaStrToBundesland(piece));
        break;
      }
      list.push_back(bulaStrToBundesland(piece));
      start = comma + 1;
    }
    status = TBlState::blStateMulti;
  } else if (sys::toUpper(value) == "ALL") {
    list = firstFourteen();
    status = TBlState::blStateAll;
  } else {
    list.push_back(bulaStrToBundesland(value));
    status = TBlState::blStateSingle;
  }
  fBundeslaenderListe = std::move(list);
  fStatus = status;
}

std::string TBundeslaender::langListe() const {
  std::string out;
  for (std::size_t i = 0; i < fBundeslaenderListe.size(); ++i) {
    if (i > 0) out.push_back(fLandSeperator);
    out += getLandStrLang(fBundeslaenderListe[i]);
  }
  return out;
}

std::string TBundeslaender::stateName() const {
  return fStatus == TBlState::blStateUndefined ? "nicht definiert" : "";
}

std::string TBundeslaender::getLandStrKurz(TBundesLand bula) {
  const int i = indexOf(bula);
  return i >= 0 && i < kBundeslandCount ? kLaender[static_cast<std::size_t>(i)].kurz : "";
}

std::string TBundeslaender::getLandStrLang(TBundesLand bula) {
  const int i = indexOf(bula);
  return i >= 0 && i < kBundeslandCount ? kLaender[static_cast<std::size_t>(i)].lang : "";
}

std::string TBundeslaender::getLandStrKurz(std::string_view bulaKurzStr) {
  for (const auto& l : kLaender) {
    if (bulaKurzStr == l.kurz) return l.kurz;
  }
  return {};
}

std::string TBundeslaender::getLandStrLang(std::string_view bulaKurzStr) {
  for (const auto& l : kLaender) {
    if (bulaKurzStr == l.kurz) return l.lang;
  }
  return {};
}

TBundesLand TBundeslaender::bulaStrToBundesland(std::string_view bulaKurzStr) {
  for (std::size_t i = 0; i < kLaender.size(); ++i) {
    if (bulaKurzStr == kLaender[i].kurz) return static_cast<TBundesLand>(i);
  }
  throw ECatalogError("Unbekanntes Länderkürzel (" + std::string(bulaKurzStr) + ")");
}

}  // namespace catalog
