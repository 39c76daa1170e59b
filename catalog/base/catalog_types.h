// Value types shared by the catalog readers: the enumerations of federal
// states, vendors, layouts, school forms, subject areas and release states,
// and the converters between them and their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

enum class TBundesLand {
  blBerlin, blBrandenburg, blBadenWuertemberg, blBayern, blBremen, blHessen, blHamburg, blMVorpommern,
  blNiedersachsen, blNordrheinWestfahlen, blReinlandPfalz, blSachsen, blSachsenAnhalt, blSchleswigHolstein,
  blSaarland, blThueringen
};
constexpr int kBundeslandCount = 16;

enum class TBlState { blStateUndefined, blStateAll, blStateSingle, blStateMulti };

enum class TVendorID { veUnDef, veMaubrecht, veOderlin, veHalvestrup, veTramwick, veEbbensol };

enum class TScreenLayout { slMaubOderHalv, slTramwick, slEbbensol };

enum class TLehrwerkLayout {
  llDefault, llMaubrecht, llOderlin, llHalvestrup, llEbbensol, llTramwick, llReserved1, llReserved2, llReserved3,
  llReserved4, llOderlinGrundschule
};

enum class TSchulform {
  sfoUnDef, sfoNone, sfoGrundschule, sfoHauptschule, sfoRealschule, sfoGymnasium, sfoSEK_I, sfoSEK_II,
  sfoGesamtschule
};

enum class TThemenGebiet { stUnDef, stNone, stBiologie, stPhysik, stChemie, stNaWi };

enum class TReleaseState { rsUndefined, rsTesting, rsAlpha, rsBeta, rsReleaseCandidate, rsFinal };

using TBlArray = std::vector<TBundesLand>;

// A set of subject areas.
class TThemenGebiete {
 public:
  bool contains(TThemenGebiet t) const { return (fBits >> static_cast<int>(t)) & 1; }
  void include(TThemenGebiet t) { fBits = static_cast<uint8_t>(fBits | 1u << static_cast<int>(t)); }
  void exclude(TThemenGebiet t) { fBits = static_cast<uint8_t>(fBits & ~(1u << static_cast<int>(t))); }
  bool empty() const { return fBits == 0; }
  bool operator==(const TThemenGebiete&) const = default;

 private:
  uint8_t fBits = 0;
};

class TLehrwerkLayoutMgr {
 public:
  // 1, 2, 3, 4, 5 and 10 give the layout of that value; any other text
  // (other numbers, not a number) gives llDefault.
  static TLehrwerkLayout strToLehrwerkLayout(std::string_view llStr);
};

class TThemengebietMgr {
 public:
  // 0 to 5 give that area, anything else stUnDef.
  static TThemenGebiet intToThemenGebiet(int anInt);
  // The whole number of the text through intToThemenGebiet; stUnDef when it
  // is not a whole number.
  static TThemenGebiet strToThemenGebiet(std::string_view aNumStr);
  // The areas whose code ("BI", "PH", "CH", "NA") occurs anywhere in the text
  // (exact case).
  static TThemenGebiete strToThemenGebiete(std::string_view strThGebiete);
  // The code of an area; empty for stUnDef and stNone.
  static std::string themenGebietCode(TThemenGebiet tg);
  // Always empty: the areas are not written anywhere.
  static std::string themenGebieteToIntString(const TThemenGebiete& tg);
};

}  // namespace catalog
