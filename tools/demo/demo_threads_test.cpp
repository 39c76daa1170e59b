/*
 * Runs the search and thumbnail worker threads against a demo catalog written into a temporary
 * folder, and checks the messages they post back through a MainLoop. The title is found by ISBN
 * after scanning, and its details are loaded before either thread starts. Each thread gets its own
 * target registered on the loop; the handlers only record what arrives. Messages are delivered
 * only when the test calls dispatchOne, so every wait is followed by draining the loop. Details
 * are freed only after the thumbnail thread is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalog/probe/catalog_probe.h"
#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/model/projekt.h"
#include "catalog/threads/search_thread.h"
#include "catalog/threads/thumb_thread.h"
#include "tools/demo/demo_catalog.h"

namespace demo {
namespace {

using catalog::testing::TempFolder;

// The two worker threads on a demo title: the search finds materials and
// pages, the thumbnail thread renders every material of a tab. Also built
// under ThreadSanitizer.
TEST(DemoThreadsTest, SearchAndThumbnailThreadsRunOnTheDemo) {
  TempFolder tmp;
  std::string error;
  ASSERT_TRUE(writeDemoCatalog(tmp.path(), &error)) << error;
  catalog::TFR2ProjektListe list;
  list.directoriesToScan().push_back(tmp.path("products"));
  list.basicDirectories().push_back(tmp.path("share/Brakenhold Dadarovevereraza/"));
  // A scan result of 0 is required before any title can be looked up.
  ASSERT_EQ(list.scanDirectories(), 0);
  catalog::TLehrwerk* title = catalog::findTitleByISBN(list, "978-3-12-345670-1");
  ASSERT_NE(title, nullptr);
  catalog::TLehrwerk& t = *title;
  ASSERT_EQ(t.loadDetails(), 0);
  catalog::TLehrwerkDetails& d = *t.details();
  catalog::sys::MainLoop loop;

  struct Hit {
    uint32_t id;
    intptr_t lParam;
    std::unique_ptr<catalog::TMatItem> item;
  };
  std::vector<Hit> hits;
  // The handler takes ownership of each posted TMatItem so the hits outlive the message.
  const auto searchTarget = loop.registerTarget([&](catalog::sys::PostedMessage& m) {
    hits.push_back({m.id, m.lParam, m.payload.take<catalog::TMatItem>()});
  });
  {
    catalog::TSearchThread search(loop);
    search.setParentHandle(searchTarget);
    search.setSearchText("Zellwand Chloroplast");
    search.setSearchMethod({catalog::TSearchMethod::smAllWords});
    search.setSearchTarget({catalog::TSearchTarget::stKeyWords, catalog::TSearchTarget::stTitel,
                            catalog::TSearchTarget::stKeywordsLW});
    search.setSourceData(&d);
    search.resume();
    // The loop is drained only after waitFor, so every posted message is already queued and START
    // and DONE bracket the hits.
    search.waitFor();
    while (loop.dispatchOne()) {
    }
  }
  ASSERT_GE(hits.size(), 2u);
  EXPECT_EQ(hits.front().id, catalog::WM_SEARCHTHREAD_START);
  EXPECT_EQ(hits.back().id, catalog::WM_SEARCHTHREAD_DONE);
  int materials = 0, pages = 0;
  for (const Hit& h : hits) {
    if (h.id != catalog::WM_SEARCHTHREAD_FOUND) continue;
    ASSERT_TRUE(h.item);
    (h.lParam == 1 ? pages : materials)++;
  }
  EXPECT_GE(materials, 3);  // worksheet, solution and figure of the plant cell
  EXPECT_GE(pages, 1);

  catalog::TMaterialien& tab = *d.getMaterialien(0);
  std::vector<uint32_t> messages;
  bool ended = false;
  const auto thumbTarget = loop.registerTarget([&](catalog::sys::PostedMessage& m) {
    messages.push_back(m.id);
    if (m.id == catalog::WM_THUMBTHREAD_DONE || m.id == catalog::WM_THUMBTHREAD_ABORTED) ended = true;
  });
  auto thumbs = catalog::TThumbThread::Create(loop, thumbTarget, &tab, 96, 128, 0xFFFFFF, false, true,
                                              catalog::TThumbVerticalAlign::tvaBottom);
  // Messages are dispatched while the thread runs; yield only when nothing is queued, so the test
  // does not spin hard.
  while (!ended && !thumbs->finished()) {
    if (!loop.dispatchOne()) std::this_thread::yield();
  }
  // After joining, the loop is drained again so messages posted just before the thread finished
  // still reach the handler.
  thumbs->waitFor();
  while (loop.dispatchOne()) {
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), catalog::WM_THUMBTHREAD_START);
  EXPECT_EQ(messages.back(), catalog::WM_THUMBTHREAD_DONE);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), catalog::WM_THUMBTHREAD_ITEMFAILED), 0);
  for (int i = 0; i < tab.totalCount(); ++i) {
    const catalog::TMatItem& item = *tab.itemAt(i);
    EXPECT_TRUE(item.thumbRendered()) << item.title();
    EXPECT_EQ(item.bmp().width(), 96);
  }
  thumbs.reset();
  t.freeDetails();
}

}  // namespace
}  // namespace demo
