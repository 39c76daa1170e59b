/*
 * These tests cover several catalog base types: the federal-state list, the layout and
 * subject-area converters, release dates, release states and their XML form, and version numbers.
 * Most tests set a value and check every reader against the expected text. The XML tests build a
 * flat node list in memory with LoadXMLNodeListFromMemory. They then pass TRelease::parseTag an
 * index by reference, which the call moves to the last node of the release block it read. Failing
 * input is expected to raise ECatalogError or EConvertError.
 */
#include "catalog/base/catalog_types.h"

#include <gtest/gtest.h>

#include "catalog/base/bundeslaender.h"
#include "catalog/base/catalog_error.h"
#include "catalog/base/release.h"
#include "catalog/base/version.h"

namespace catalog {
namespace {

TEST(BundeslaenderTest, KurzListeWriterAndReaders) {
  // A default-constructed list holds all 14 states with status all, and in that state stateName is
  // empty.
  TBundeslaender b;
  EXPECT_EQ(b.count(), 14);
  EXPECT_EQ(b.status(), TBlState::blStateAll);
  // Comparing only the last 18 characters checks that the long list ends with the last state's
  // full name.
  EXPECT_EQ(b.langListe().substr(b.langListe().size() - 18), "Schleswig-Holstein");
  EXPECT_EQ(b.stateName(), "");

  // A trailing comma is accepted. The long names are joined with "/", while the short list drops
  // the commas entirely.
  b.setKurzListe("BY,BW,");
  EXPECT_EQ(b.count(), 2);
  EXPECT_EQ(b.status(), TBlState::blStateMulti);
  EXPECT_EQ(b.langListe(), "Bayern/Baden-Württemberg");
  EXPECT_EQ(b.kurzListe(), "BYBW");

  // Empty input leaves the previous selection in place rather than clearing it.
  b.setKurzListe("");
  EXPECT_EQ(b.kurzListe(), "BYBW");  // unchanged
  b.setKurzListe("HB");
  EXPECT_EQ(b.status(), TBlState::blStateSingle);
  EXPECT_EQ(b.kurzListe(), "HB");
  // The word "all" brings back every state and the all status.
  b.setKurzListe("all");
  EXPECT_EQ(b.status(), TBlState::blStateAll);
  EXPECT_EQ(b.count(), 14);

  // Each of these throws: a space after a comma, lower case, a long name, a leading comma and an
  // unknown code.
  for (const char* bad : {"BY, BW", "by", "Berlin", ",BY", "XX"}) {
    EXPECT_THROW(b.setKurzListe(bad), ECatalogError) << bad;
  }
  // The static converter throws on its own, and the message quotes the rejected text.
  try {
    TBundeslaender::bulaStrToBundesland("Berlin");
    FAIL();
  } catch (const ECatalogError& e) {
    EXPECT_STREQ(e.what(), "Unbekanntes Länderkürzel (Berlin)");
  }
  b.clear();
  EXPECT_EQ(b.stateName(), "nicht definiert");
  b.setSeperator(',');
  // setBlListe joins the long names with the separator chosen by setSeperator. The test expects
  // the status to stay undefined after the call.
  b.setBlListe({TBundesLand::blSaarland, TBundesLand::blThueringen});
  EXPECT_EQ(b.langListe(), "Saarland,Thüringen");
  EXPECT_EQ(b.status(), TBlState::blStateUndefined);
}

TEST(BundeslaenderTest, NameLookups) {
  EXPECT_EQ(TBundeslaender::getLandStrKurz(TBundesLand::blThueringen), "TH");
  EXPECT_EQ(TBundeslaender::getLandStrLang(TBundesLand::blNordrheinWestfahlen), "Nordrhein-Westfalen");
  // An index one past the last state maps to an empty short name instead of failing.
  EXPECT_EQ(TBundeslaender::getLandStrKurz(static_cast<TBundesLand>(16)), "");
  EXPECT_EQ(TBundeslaender::getLandStrKurz(std::string_view("SL")), "SL");
  // Short-code lookups are case-sensitive, so "sl" finds nothing.
  EXPECT_EQ(TBundeslaender::getLandStrKurz(std::string_view("sl")), "");
  EXPECT_EQ(TBundeslaender::getLandStrLang(std::string_view("MV")), "Mecklenburg-Vorpommern");
  // The long-name lookup takes a short code; passing a long name gives an empty string.
  EXPECT_EQ(TBundeslaender::getLandStrLang(std::string_view("Bayern")), "");
}

TEST(ValueTypesTest, LayoutAndSubjectAreaConverters) {
  const struct {
    const char* text;
    TLehrwerkLayout layout;
  } layouts[] = {{"1", TLehrwerkLayout::llMaubrecht}, {"4", TLehrwerkLayout::llEbbensol},
                 {"5", TLehrwerkLayout::llTramwick}, {"10", TLehrwerkLayout::llOderlinGrundschule},
                 {"0", TLehrwerkLayout::llDefault}, {"6", TLehrwerkLayout::llDefault},
                 {"11", TLehrwerkLayout::llDefault}, {"x", TLehrwerkLayout::llDefault},
                 {"", TLehrwerkLayout::llDefault}, {" 5", TLehrwerkLayout::llTramwick}};
  // Only the listed numbers map to layouts. Zero, gaps such as 6, out-of-range values, non-numbers
  // and empty text all give llDefault, while a leading space is tolerated.
  for (const auto& c : layouts) EXPECT_EQ(TLehrwerkLayoutMgr::strToLehrwerkLayout(c.text), c.layout) << c.text;

  EXPECT_EQ(TThemengebietMgr::intToThemenGebiet(5), TThemenGebiet::stNaWi);
  EXPECT_EQ(TThemengebietMgr::intToThemenGebiet(6), TThemenGebiet::stUnDef);
  // Out-of-range integers on either side give stUnDef.
  EXPECT_EQ(TThemengebietMgr::intToThemenGebiet(-1), TThemenGebiet::stUnDef);
  EXPECT_EQ(TThemengebietMgr::strToThemenGebiet("2"), TThemenGebiet::stBiologie);
  EXPECT_EQ(TThemengebietMgr::strToThemenGebiet("BI"), TThemenGebiet::stUnDef);
  // Upper-case two-letter codes are picked out of surrounding text. In "xBIyCHbi", BI and CH are
  // found and the lower-case "bi" is ignored.
  const TThemenGebiete set = TThemengebietMgr::strToThemenGebiete("xBIyCHbi");
  EXPECT_TRUE(set.contains(TThemenGebiet::stBiologie));
  EXPECT_TRUE(set.contains(TThemenGebiet::stChemie));
  EXPECT_FALSE(set.contains(TThemenGebiet::stPhysik));
  EXPECT_FALSE(set.contains(TThemenGebiet::stUnDef));
  EXPECT_TRUE(TThemengebietMgr::strToThemenGebiete("bi ph").empty());
  EXPECT_EQ(TThemengebietMgr::themenGebieteToIntString(set), "");
}

TEST(ReleaseTest, DateFormsAndStates) {
  TRelease r;
  // A dd.mm.yyyy date is stored in ISO form, and dateLocal converts it back.
  r.setDate("15.03.2011");
  EXPECT_EQ(r.date(), "2011-03-15");
  EXPECT_EQ(r.dateLocal(), "15.03.2011");
  r.setDate("2012-01-02");
  EXPECT_EQ(r.date(), "2012-01-02");
  // Neither a two-digit year nor slashes is accepted, so both keep the earlier date.
  r.setDate("15.03.11");
  EXPECT_EQ(r.date(), "2012-01-02");  // two-digit year: unchanged
  r.setDate("2012/01/02");
  EXPECT_EQ(r.date(), "2012-01-02");
  // An empty date clears the value, and dateLocal then shows only its two dots.
  r.setDate("");
  EXPECT_EQ(r.date(), "");
  EXPECT_EQ(r.dateLocal(), "..");

  EXPECT_EQ(TRelease::strToReleaseState("RC"), TReleaseState::rsReleaseCandidate);
  EXPECT_EQ(TRelease::strToReleaseState("Final"), TReleaseState::rsFinal);
  EXPECT_EQ(TRelease::strToReleaseState("gamma"), TReleaseState::rsUndefined);
  // Each state from 0 up to rsFinal must survive the round trip through its text form.
  for (int s = 0; s <= static_cast<int>(TReleaseState::rsFinal); ++s) {
    const auto state = static_cast<TReleaseState>(s);
    EXPECT_EQ(TRelease::strToReleaseState(TRelease::releaseStateToStr(state)), state);
  }
}

TEST(ReleaseTest, ParseTagWalksTheBlockAndLeavesTheIndexOnItsLastNode) {
  const auto list = LoadXMLNodeListFromMemory(
      "<product><release><version value=\"2.0\"/><date VALUE=\"15.03.2011\"/><time value=\"10:00\"/>"
      "<patchlevel value=\"3\"/><state value=\"final\"/></release><title>T</title></product>");
  int tagNum = 1;
  // Index 1 is the release node. Its children follow as nodes 2 to 6, with state as node 6, and
  // the attribute name VALUE in upper case is still read.
  auto r = TRelease::parseTag(list, list[1], tagNum);
  ASSERT_TRUE(r);
  EXPECT_EQ(tagNum, 6);  // the state node
  EXPECT_EQ(r->version(), "2.0");
  EXPECT_EQ(r->date(), "2011-03-15");
  EXPECT_EQ(r->time(), "10:00");
  EXPECT_EQ(r->patchLevel(), 3);
  EXPECT_EQ(r->state(), TReleaseState::rsFinal);

  int other = 0;
  // A node other than a release returns nothing and leaves the index untouched.
  EXPECT_FALSE(TRelease::parseTag(list, list[0], other));
  EXPECT_EQ(other, 0);

  const auto last = LoadXMLNodeListFromMemory("<a><release/></a>");
  int atEnd = 1;
  ASSERT_TRUE(TRelease::parseTag(last, last[1], atEnd));
  // When the release node is last, the index ends one past the list.
  EXPECT_EQ(atEnd, 2);  // one past the end

  const auto none = LoadXMLNodeListFromMemory("<a><release/><title/></a>");
  int onRelease = 1;
  ASSERT_TRUE(TRelease::parseTag(none, none[1], onRelease));
  // A following node that is not a release child leaves the index on the release node itself.
  EXPECT_EQ(onRelease, 1);

  const auto bad = LoadXMLNodeListFromMemory("<release><patchlevel value=\"x\"/></release>");
  int b = 0;
  // A non-numeric patch level raises EConvertError.
  EXPECT_THROW(TRelease::parseTag(bad, bad[0], b), EConvertError);
}

TEST(ReleaseTest, XmlBlockReadsBack) {
  TRelease r;
  r.setVersion("2.0 \"beta\" <x> & y");
  r.setDate("01.02.2013");
  r.setPatchLevel(7);
  r.setState(TReleaseState::rsBeta);
  const std::string block = r.AsXMLBlock();
  // The first 38 characters end at the "&" that starts the escaped quote. This shows the two-space
  // indent, the CR LF line ends and the escaping of the version text.
  EXPECT_EQ(block.substr(0, 38), "  <release>\r\n    <version value=\"2.0 &");
  // The block ends with the closing tag followed by an empty line.
  EXPECT_EQ(block.substr(block.size() - 16), "  </release>\r\n\r\n");
  EXPECT_NE(block.find("    <patchlevel value=\"7\"/>\r\n    <state value=\"beta\"/>\r\n"), std::string::npos);
  const auto list = LoadXMLNodeListFromMemory(block);
  int tagNum = 0;
  const auto back = TRelease::parseTag(list, list[0], tagNum);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version(), r.version());
  EXPECT_EQ(back->date(), "2013-02-01");
  EXPECT_EQ(back->patchLevel(), 7);
  EXPECT_EQ(back->state(), TReleaseState::rsBeta);
}

TEST(VersionTest, ParsingAndComparison) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"2.1", "2.1.0.0"}, {"1.2.3.4", "1.2.3.4"}, {"1.2.3.4.5", "0.0.0.0"}, {"3 4", "3.4.0.0"},
               {"1.x.3", "1.0.3.0"}, {"", "0.0.0.0"}, {"7", "7.0.0.0"}, {"1..2", "1.2.0.0"}};
  // A version keeps up to four parts, and a fifth part resets it to 0.0.0.0. Spaces also separate
  // parts, a non-numeric part counts as 0, and empty parts are skipped, so "1..2" becomes 1.2.0.0.
  for (const auto& c : cases) EXPECT_EQ(TVersion(c.text).strVersion(), c.expected) << c.text;
  EXPECT_EQ(TVersion(1, 2, 3, 4).compare(TVersion(1, 2, 3, 9)), 0);
  EXPECT_EQ(TVersion(1, 2, 3, 4).compare(TVersion(1, 3, 0, 0)), -1);
  EXPECT_EQ(TVersion(2, 0, 0, 0).compare(TVersion(1, 9, 9, 9)), 1);
  TVersion v(9, 9, 9, 9);
  // The parsed result does not keep any of v's existing 9s.
  EXPECT_EQ(v.strToVersion("1").strVersion(), "1.0.0.0");
}

}  // namespace
}  // namespace catalog
