#include "catalog/threads/search_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"

namespace catalog {
namespace {

using testing::TempFolder;
using M = TSearchMethod;
using T = TSearchTarget;

TEST(SearchWordsTest, SplitsAtBlanksAndFoldsCase) {
  const struct {
    const char* text;
    TSearchMethodSet method;
    std::vector<std::string> words;
  } cases[] = {
      {"  Bruch   Zahl ", {}, {"bruch", "zahl"}},
      {"Bruch Zahl", {M::smCaseSensitiv}, {"Bruch", "Zahl"}},
      {"ÄPFEL\tund Birnen", {}, {"äpfel\tund", "birnen"}},  // only blanks cut
      {" \t \r\n  ", {}, {}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSearchThread::searchWords(c.text, c.method), c.words) << c.text;
  }
}

TEST(SearchWordsTest, WholeWordAndCaseRules) {
  const struct {
    const char* text;
    const char* word;
    TSearchMethodSet method;
    bool found;
  } cases[] = {
      {"BRUCHRECHNUNG", "bruch", {}, true},
      {"BRUCHRECHNUNG", "bruch", {M::smWholeWord}, false},
      {"Bruch, Zahl", "bruch", {M::smWholeWord}, true},
      {"Bruchteil Bruch", "Bruch", {M::smWholeWord}, false},  // only the first occurrence counts
      {"Bruchteil Bruch", "Bruch", {}, true},
      {"(Bruch)", "bruch", {M::smWholeWord}, true},
      {"Die Bruch.", "bruch", {M::smWholeWord}, true},
      {"x:Bruch;y", "bruch", {M::smWholeWord}, true},
      {"Bruch-Zahl", "bruch", {M::smWholeWord}, false},
      {"  Bruch  ", "bruch", {M::smWholeWord}, true},  // the trimmed text's ends count
      {"Bruch", "bruch", {M::smCaseSensitiv}, false},
      {"Bruch", "Bruch", {M::smCaseSensitiv, M::smWholeWord}, true},
      {"grüne ÄPFEL", "äpfel", {M::smWholeWord}, true},
      {"", "bruch", {}, false},
      {" \t ", "bruch", {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSearchThread::containsWord(c.text, c.word, c.method), c.found)
        << "'" << c.text << "' / '" << c.word << "' / " << int{c.method.bits()};
  }
}

// A hit or a start/done message as the receiver sees it.
struct Received {
  uint32_t id;
  intptr_t lParam;
  std::unique_ptr<TMatItem> item;
};

// A title with two materials tabs and four pages, loaded from files.
class SearchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.write("products/isbn/ab.xml", R"(<arbeitsblaetter><thumbpath value="thumbs/"/>
      <ab page="6"><title>Bruch</title><thumb>a.jpg</thumb></ab>
      <ab page="7" ichap="1.2"><title>Bruch</title><text>Zahl</text><file>b.pdf</file></ab>
      <ab page="9"><title>Bruch Zahl</title></ab>
      <ab page="10"><title>Kreis</title><text>Bruch Zahl</text></ab>
    </arbeitsblaetter>)");
    tmp.write("products/isbn/lo.xml", R"(<loesungen>
      <so page="20"><title>Zahlen und Brüche</title><text>Bruch</text></so>
    </loesungen>)");
    tmp.write("products/title.xml", R"(<book>
      <include file="ab.xml" path="isbn/" type="ab"/><include file="lo.xml" path="isbn/" type="lo"/>
      <pagepreviews path="isbn/pages/">
        <page value="4" file="004.jpg" spred="1"/><keywords>Zahl Bruch</keywords>
        <page value="5" file="005.jpg" spred="1"/><keywords>Bruch Zahl Kreis</keywords>
        <page value="12" file="012.jpg" spred="0"/><keywords>Bruchrechnung mit Zahl</keywords>
        <page value="13" file="013.jpg" spred="0"/>
      </pagepreviews></book>)");
    details = std::make_unique<TLehrwerkDetails>();
    details->setDataBasePath(tmp.path("products"));
    details->setDataBaseFile("title.xml");
    ASSERT_EQ(details->loadFromFile(TVendorID::veMaubrecht), 0);
    ASSERT_EQ(details->tabCount(), 2);
    target = loop.registerTarget([this](sys::PostedMessage& m) {
      received.push_back({m.id, m.lParam, m.payload.take<TMatItem>()});
    });
  }

  // Runs a search to its end and collects its messages.
  void search(std::string_view text, TSearchMethodSet method, TSearchTargetSet targets) {
    received.clear();
    TSearchThread thread(loop);
    thread.setParentHandle(target);
    thread.setSearchText(text);
    thread.setSearchMethod(method);
    thread.setSearchTarget(targets);
    thread.setSourceData(details.get());
    thread.resume();
    thread.waitFor();
    while (loop.dispatchOne()) {
    }
  }

  // "title|lParam" of each hit, after checking that START came first and DONE last.
  std::vector<std::string> hits() {
    std::vector<std::string> out;
    EXPECT_GE(received.size(), 2u);
    if (received.size() < 2) return out;
    EXPECT_EQ(received.front().id, WM_SEARCHTHREAD_START);
    EXPECT_EQ(received.back().id, WM_SEARCHTHREAD_DONE);
    for (std::size_t i = 1; i + 1 < received.size(); ++i) {
      EXPECT_EQ(received[i].id, WM_SEARCHTHREAD_FOUND);
      EXPECT_TRUE(received[i].item);
      if (received[i].item) out.push_back(received[i].item->title() + "|" + std::to_string(received[i].lParam));
    }
    return out;
  }

  TempFolder tmp;
  std::unique_ptr<TLehrwerkDetails> details;
  sys::MainLoop loop;
  sys::MessageTarget target = 0;
  std::vector<Received> received;
};

TEST_F(SearchFixture, FindsWhatEveryWordMatches) {
  using V = std::vector<std::string>;
  const TSearchTargetSet both{T::stKeyWords, T::stTitel};
  const V all{"Bruch|0", "Bruch Zahl|0", "Kreis|0", "Zahlen und Brüche|0"};
  const struct {
    const char* name;
    const char* text;
    TSearchMethodSet method;
    TSearchTargetSet targets;
    V expected;
  } cases[] = {
      // Bruch alone in a title is no hit; Zahl in the key words and Bruch
      // in the title is one.
      {"two words, both targets", "Bruch Zahl", {M::smAnyWord}, both, all},
      {"any word changes nothing", "Bruch Zahl", {}, both, all},
      {"all words changes nothing", "Bruch Zahl", {M::smAllWords}, both, all},
      // Each item is tested against its own title only.
      {"titles only", "bruch zahl", {}, {T::stTitel}, V{"Bruch Zahl|0"}},
      {"key words only", "zahl", {}, {T::stKeyWords}, V{"Bruch|0", "Kreis|0"}},
      {"parts of words", "brü", {}, both, V{"Zahlen und Brüche|0"}},
      // "Zahlen" holds the first Zahl of the last item's text.
      {"whole words", "Zahl", {M::smWholeWord}, both, V{"Bruch|0", "Bruch Zahl|0", "Kreis|0"}},
      {"case", "bruch", {M::smCaseSensitiv}, both, V{}},
      {"only blanks", "   ", {}, both, V{}},
      {"file names alone search nothing", "b.pdf", {}, {T::stFileName}, V{}},
      {"pages", "zahl bruch", {}, {T::stKeywordsLW}, V{"SB S. 4/5|1", "SB S. 5/4|1", "SB S. 12|1"}},
      {"whole words on pages", "Bruch", {M::smWholeWord}, {T::stKeywordsLW}, V{"SB S. 4/5|1", "SB S. 5/4|1"}},
      {"materials before pages", "Kreis", {}, {T::stTitel, T::stKeywordsLW}, V{"Kreis|0", "SB S. 5/4|1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    search(c.text, c.method, c.targets);
    EXPECT_EQ(hits(), c.expected);
  }
}

TEST_F(SearchFixture, HitsAreNewItemsOfTheirList) {
  search("Zahl", {}, {T::stKeyWords});
  ASSERT_EQ(hits().size(), 2u);
  const TMatItem& hit = *received[1].item;
  const TMatItem& source = *details->getMaterialien(0)->itemAt(1);
  EXPECT_NE(&hit, &source);
  EXPECT_EQ(hit.parentList(), details->getMaterialien(0));
  EXPECT_EQ(hit.itemIndex(), 4);  // as a clone: the number of items of its list
  EXPECT_EQ(hit.typ(), source.typ());
  EXPECT_EQ(hit.fileName(), "b.pdf");
  EXPECT_EQ(hit.iconIndex(), source.iconIndex());
  EXPECT_EQ(hit.keyWords(), "Zahl");
  EXPECT_EQ(hit.chapters(), std::vector<std::string>{"1.2"});
  EXPECT_EQ(hit.pPageStr(), "7");

  search("mit", {}, {T::stKeywordsLW});
  ASSERT_EQ(hits(), std::vector<std::string>{"SB S. 12|1"});
  const TMatItem& page = *received[1].item;
  EXPECT_EQ(page.typ(), TMatType::mtOhne);
  EXPECT_EQ(page.itemIndex(), 0);
  EXPECT_EQ(page.pPageStr(), "12");
  EXPECT_EQ(page.thumbnail(), "012.jpg");
  EXPECT_EQ(page.fileName(), "012.jpg");
  EXPECT_EQ(page.keyWords(), "Bruchrechnung mit Zahl");
  EXPECT_EQ(page.parentList(), nullptr);

  search("kreis", {}, {T::stKeywordsLW});
  ASSERT_EQ(hits(), std::vector<std::string>{"SB S. 5/4|1"});
  EXPECT_EQ(received[1].item->pPageStr(), "4,5");
}

TEST_F(SearchFixture, SearchesTickedTabsAndEveryItemAndLeavesFiltersAlone) {
  TMaterialien& ab = *details->getMaterialien(0);
  ab.filterSettings().setFilterMode(TMatFilterMode::fmSeite);
  ab.filterSettings().addPageInterval({6, 7});
  ab.applyFilter();
  ASSERT_EQ(ab.count(), 2);
  // Items hidden by the filter are searched too.
  search("kreis", {}, {T::stTitel});
  EXPECT_EQ(hits(), std::vector<std::string>{"Kreis|0"});
  EXPECT_EQ(ab.filterSettings().filterMode(), TMatFilterMode::fmSeite);
  EXPECT_EQ(ab.filterSettings().pageRange(), (TPageInterval{6, 7}));
  EXPECT_EQ(ab.count(), 2);

  ab.setDoSearchInThis(false);
  search("bruch", {}, {T::stKeyWords});
  EXPECT_EQ(hits(), (std::vector<std::string>{"Zahlen und Brüche|0"}));
}

TEST_F(SearchFixture, WithoutTitleOnlyStartAndDone) {
  received.clear();
  TSearchThread thread(loop);
  thread.setParentHandle(target);
  thread.setSearchText("Bruch");
  thread.resume();
  thread.waitFor();
  while (loop.dispatchOne()) {
  }
  EXPECT_EQ(hits(), std::vector<std::string>{});
}

// A title with one tab of n items, every one a hit for "Bruch".
std::unique_ptr<TLehrwerkDetails> bigTitle(TempFolder& tmp, int n) {
  std::string ab = "<arbeitsblaetter>";
  for (int i = 0; i < n; ++i) {
    ab += "<ab page=\"" + std::to_string(i % 300 + 1) + "\"><title>Bruch " + std::to_string(i) +
          "</title><text>Zahl Kreis Dreieck</text></ab>";
  }
  ab += "</arbeitsblaetter>";
  tmp.write("products/isbn/ab.xml", ab);
  tmp.write("products/title.xml", "<book><include file=\"ab.xml\" path=\"isbn/\" type=\"ab\"/></book>");
  auto details = std::make_unique<TLehrwerkDetails>();
  details->setDataBasePath(tmp.path("products"));
  details->setDataBaseFile("title.xml");
  EXPECT_EQ(details->loadFromFile(TVendorID::veMaubrecht), 0);
  return details;
}

// The main window changes filters and finally frees the title while the
// search runs; the search works on its own copy and still delivers every hit.
// Run under ThreadSanitizer and AddressSanitizer this shows that the worker
// touches nothing of the title after resume().
TEST(SearchThreadTest, TitleMayChangeAndGoAwayWhileSearching) {
  TempFolder tmp;
  constexpr int kItems = 3000;
  auto details = bigTitle(tmp, kItems);
  ASSERT_EQ(details->getMaterialien(0)->totalCount(), kItems);
  sys::MainLoop loop;
  int found = 0;
  bool done = false;
  sys::MessageTarget target = loop.registerTarget([&](sys::PostedMessage& m) {
    if (m.id == WM_SEARCHTHREAD_FOUND) {
      auto item = m.payload.take<TMatItem>();
      EXPECT_EQ(item->title().rfind("Bruch ", 0), 0u);
      ++found;
    }
    if (m.id == WM_SEARCHTHREAD_DONE) done = true;
  });
  TSearchThread thread(loop);
  thread.setParentHandle(target);
  thread.setSearchText("bruch zahl");
  thread.setSourceData(details.get());
  thread.resume();
  thread.setSearchText("changed later");  // does not reach the running search
  TMaterialien& list = *details->getMaterialien(0);
  for (int round = 0; round < 20 && !done; ++round) {
    list.filterSettings().setFilterMode(TMatFilterMode::fmSeite);
    list.filterSettings().addPageInterval({round + 1, round + 1});
    list.applyFilter();
    list.releaseFilter();
    loop.dispatchOne();
  }
  details.reset();
  while (!done) {
    if (!loop.dispatchOne()) std::this_thread::yield();
  }
  thread.waitFor();
  EXPECT_EQ(found, kItems);
}

// Stopping a search in the middle: nothing arrives after stop(), not even
// DONE, and the hits not yet delivered are freed (the leak check of
// AddressSanitizer would report them).
TEST(SearchThreadTest, StopInTheMiddleDeliversNothingMore) {
  TempFolder tmp;
  auto details = bigTitle(tmp, 3000);
  sys::MainLoop loop;
  int found = 0, done = 0;
  sys::MessageTarget target = loop.registerTarget([&](sys::PostedMessage& m) {
    found += m.id == WM_SEARCHTHREAD_FOUND;
    done += m.id == WM_SEARCHTHREAD_DONE;
  });
  {
    TSearchThread thread(loop);
    thread.setParentHandle(target);
    thread.setSearchText("Bruch");
    thread.setSourceData(details.get());
    thread.resume();
    while (found < 10) {
      if (!loop.dispatchOne()) std::this_thread::yield();
    }
    thread.stop();
    EXPECT_EQ(loop.pending(), 0u);
  }
  while (loop.dispatchOne()) {
  }
  EXPECT_LT(found, 3000);
  EXPECT_EQ(done, 0);

  // Freeing a running search stops it the same way.
  {
    TSearchThread thread(loop);
    thread.setParentHandle(target);
    thread.setSearchText("Bruch");
    thread.setSourceData(details.get());
    thread.resume();
  }
  loop.detach(target);  // the receiver goes away with hits still queued
}

}  // namespace
}  // namespace catalog
