#include "catalog/base/catalog_types.h"

#include "catalog/sys/text.h"

namespace catalog {

TLehrwerkLayout TLehrwerkLayoutMgr::strToLehrwerkLayout(std::string_view llStr) {
  const auto n = sys::parseWholeNumber(llStr);
  if (!n) return TLehrwerkLayout::llDefault;
  switch (*n) {
    case 1: case 2: case 3: case 4: case 5: case 10: return static_cast<TLehrwerkLayout>(*n);
    default: return TLehrwerkLayout::llDefault;
  }
}

TThemenGebiet TThemengebietMgr::intToThemenGebiet(int anInt) {
  if (anInt < 0 || anInt > static_cast<int>(TThemenGebiet::stNaWi)) return TThemenGebiet::stUnDef;
  return static_cast<TThemenGebiet>(anInt);
}

TThemenGebiet TThemengebietMgr::strToThemenGebiet(std::string_view aNumStr) {
  const auto n = sys::parseWholeNumber(aNumStr);
  return n ? intToThemenGebiet(*n) : TThemenGebiet::stUnDef;
}

std::string TThemengebietMgr::themenGebietCode(TThemenGebiet tg) {
  switch (tg) {
    case TThemenGebiet::stBiologie: return "BI";
    case TThemenGebiet::stPhysik: return "PH";
    case TThemenGebiet::stChemie: return "CH";
    case TThemenGebiet::stNaWi: return "NA";
    default: return {};
  }
}

TThemenGebiete TThemengebietMgr::strToThemenGebiete(std::string_view strThGebiete) {
  TThemenGebiete set;
  for (const auto tg : {TThemenGebiet::stBiologie, TThemenGebiet::stPhysik, TThemenGebiet::stChemie,
                        TThemenGebiet::stNaWi}) {
    if (strThGebiete.find(themenGebietCode(tg)) != std::string_view::npos) set.include(tg);
  }
  return set;
}

std::string TThemengebietMgr::themenGebieteToIntString(const TThemenGebiete&) { return {}; }

}  // namespace catalog
