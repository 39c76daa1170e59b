/*
 * Checks the thumbnail thread at two levels. The static geometry and drawing functions are called
 * directly with solid-colour bitmaps and encoded JPEGs. The fixture builds a real materials list
 * in a temporary folder, starts the thread on it and pumps the main loop itself, because the
 * worker's list access runs there through synchronize(). Every posted message is recorded in
 * order, so a test compares the whole sequence at once.
 */
#include "catalog/threads/thumb_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/mat_found_item.h"
#include "catalog/model/materialien.h"
#include "catalog/sys/jpeg_image.h"

namespace catalog {
namespace {

using testing::TempFolder;
using V = TThumbVerticalAlign;

// kRed sets only the low byte, so the red channel of a pixel is read as c & 0xFF below; kBorder
// equals the default border colour of TThumbStyle.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kBorder = 0x808080;

sys::Bitmap24 solid(int w, int h, uint32_t color) {
  sys::Bitmap24 b(w, h);
  b.fill(color);
  return b;
}

// The colours keep the TThumbStyle defaults: a white background and a 0x808080 border.
TThumbStyle cell(int w, int h, V align, bool shadow = false, bool border = false) {
  TThumbStyle s;
  s.width = w;
  s.height = h;
  s.vAlign = align;
  s.withShadow = shadow;
  s.withBorder = border;
  return s;
}

// 400x300 into 100x100 scales by 1/4 to 100x75, leaving 25 free rows: bottom alignment gives rows
// [24, 99), one row above the foot, and middle gives [11, 86). A fitted size ending in .5 rounds
// to even, so 1.5 and 2.5 both give 2 and 0.5 gives 0. A shadow keeps 100x75 but moves right and
// bottom in by 3. A 1x60000 picture gets width 0, so left equals right.
TEST(ThumbGeometryTest, FitsAndPlacesThePicture) {
  const struct {
    const char* name;
    int bw, bh;
    TThumbStyle style;
    TThumbPlacement expected;  // tw, th, left, top, right, bottom
  } cases[] = {
      {"wide, bottom", 400, 300, cell(100, 100, V::tvaBottom), {100, 75, 0, 24, 100, 99}},
      {"tall: the odd pixel goes right", 300, 400, cell(100, 100, V::tvaBottom), {75, 100, 12, 0, 87, 99}},
      {"wide, top", 400, 300, cell(100, 100, V::tvaTop), {100, 75, 0, 0, 100, 75}},
      {"wide, middle", 400, 300, cell(100, 100, V::tvaMiddle), {100, 75, 0, 11, 100, 86}},
      {"tall, middle", 300, 400, cell(100, 100, V::tvaMiddle), {75, 100, 12, -1, 87, 99}},
      {"shadow takes 3 pixels", 400, 300, cell(100, 100, V::tvaBottom, true), {100, 75, 0, 24, 97, 96}},
      {"page in the largest cell", 1500, 2100, cell(288, 384, V::tvaBottom, true), {274, 384, 7, 0, 278, 380}},
      {"halves to even: 1.5", 200, 25, cell(12, 100, V::tvaTop), {12, 2, 0, 0, 12, 2}},
      {"halves to even: 2.5", 200, 25, cell(20, 100, V::tvaTop), {20, 2, 0, 0, 20, 2}},
      {"halves to even: 0.5", 200, 25, cell(4, 100, V::tvaTop), {4, 0, 0, 0, 4, 0}},
      {"a sliver", 1, 60000, cell(96, 128, V::tvaBottom), {0, 128, 48, 0, 48, 127}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TThumbThread::placeThumb(c.bw, c.bh, c.style), c.expected) << c.name;
  }
}

// The shadow is three one-pixel L-shaped lines along the right and bottom edges, each one pixel
// further out and lighter than the one before, and each starting one pixel further along the edge;
// row 99 stays background.
TEST(ThumbGeometryTest, CellPixelsWithShadow) {
  const sys::Bitmap24 out = TThumbThread::renderCell(solid(400, 300, kRed), 400, 300, cell(100, 100, V::tvaBottom, true));
  ASSERT_EQ(out.width(), 100);
  ASSERT_EQ(out.height(), 100);
  // The picture fills [0, 97) x [24, 96); the shadow lies in the freed strip.
  const uint32_t g0 = 0xA2A2A2, g1 = 0xC4C4C4, g2 = 0xE6E6E6;  // 162, 196, 230
  const struct {
    int x, y;
    uint32_t color;
  } pixels[] = {
      {50, 23, kWhite}, {0, 24, kRed},    {96, 24, kRed},   {96, 95, kRed},   {0, 95, kRed},
      {97, 24, g0},     {97, 95, g0},     {97, 96, g0},     {1, 96, g0},      {0, 96, kWhite},
      {98, 24, kWhite}, {98, 25, g1},     {98, 97, g1},     {2, 97, g1},      {1, 97, kWhite},
      {99, 25, kWhite}, {99, 26, g2},     {99, 98, g2},     {3, 98, g2},      {2, 98, kWhite},
      {50, 99, kWhite}, {99, 99, kWhite}, {0, 0, kWhite},
  };
  for (const auto& p : pixels) EXPECT_EQ(out.pixel(p.x, p.y), p.color) << p.x << "," << p.y;
  // Every pixel is one of these colours: nothing else was drawn.
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const uint32_t c = out.pixel(x, y);
      ASSERT_TRUE(c == kWhite || c == kRed || c == g0 || c == g1 || c == g2) << x << "," << y;
    }
  }
}

// 300x400 becomes 75x100 at columns [12, 87). The frame covers the edge pixels listed below, red
// remains from (13, 1) to (85, 98), and the green background shows on both sides.
TEST(ThumbGeometryTest, CellPixelsWithBorder) {
  TThumbStyle style = cell(100, 100, V::tvaBottom, false, true);
  style.backgroundColor = 0x00FF00;
  const sys::Bitmap24 out = TThumbThread::renderCell(solid(300, 400, kRed), 300, 400, style);
  // The picture lies in [12, 87) x [0, 99); the frame runs along its edge:
  // top row 0, right column 86, bottom row 99, left column 12.
  const struct {
    int x, y;
    uint32_t color;
  } pixels[] = {
      {12, 0, kBorder},  {50, 0, kBorder}, {86, 0, kBorder},   {86, 50, kBorder},  {86, 99, kBorder},
      {50, 99, kBorder}, {12, 99, kBorder}, {12, 50, kBorder}, {50, 50, kRed},     {13, 1, kRed},
      {85, 98, kRed},    {11, 50, 0x00FF00}, {87, 50, 0x00FF00}, {87, 99, 0x00FF00}, {0, 0, 0x00FF00},
  };
  for (const auto& p : pixels) EXPECT_EQ(out.pixel(p.x, p.y), p.color) << p.x << "," << p.y;
}

// JPEG is lossy, so the middle pixel only has its red and green channels bounded. Each broken
// input (empty, not a JPEG, the first third of a real file) must give nullopt and an error text.
TEST(ThumbGeometryTest, RendersJpegFilesAndRefusesBrokenOnes) {
  const std::string jpeg = sys::encodeJpeg(solid(1500, 2100, kRed), {.quality = 90});
  std::string error;
  auto out = TThumbThread::renderThumbFile(jpeg, cell(144, 192, V::tvaBottom, true), &error);
  ASSERT_TRUE(out) << error;
  EXPECT_EQ(out->width(), 144);
  const uint32_t mid = out->pixel(70, 100);
  EXPECT_GE(mid & 0xFF, 0xF0u);
  EXPECT_LE(mid >> 8 & 0xFF, 0x10u);
  EXPECT_EQ(out->pixel(0, 0), kWhite);
  for (const std::string& bad : {std::string(), std::string("no JPEG"), jpeg.substr(0, jpeg.size() / 3)}) {
    EXPECT_FALSE(TThumbThread::renderThumbFile(bad, cell(144, 192, V::tvaBottom), &error));
    EXPECT_FALSE(error.empty());
  }
}

// One received message.
struct Msg {
  uint32_t id;
  uintptr_t w;
  intptr_t l;
  bool operator==(const Msg&) const = default;
};
// Prints ids relative to WM_APP, so a failed comparison shows 441 to 446.
std::ostream& operator<<(std::ostream& os, const Msg& m) { return os << (m.id - sys::WM_APP) << "/" << m.w << "/" << m.l; }

class ThumbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // DONE and ABORTED mark the end of a run, which runToEnd waits for.
    target = loop.registerTarget([this](sys::PostedMessage& m) {
      received.push_back({m.id, m.wParam, m.lParam});
      if (m.id == WM_THUMBTHREAD_DONE || m.id == WM_THUMBTHREAD_ABORTED) ended = true;
    });
    // 300x400 fits a 96x128 cell exactly, scaled by 0.32 with no free rows or columns.
    good = sys::encodeJpeg(solid(300, 400, kRed));
  }

  // A materials list with the given item elements and thumbnail files.
  void makeList(const std::string& items, const std::vector<std::pair<std::string, std::string>>& files,
                bool withFolder = true) {
    // Without the folder the thread posts ABORTED instead of START.
    if (withFolder) tmp.mkdir("thumbs");
    for (const auto& [name, data] : files) tmp.write("thumbs/" + name, data);
    // The list names its thumbnail folder relative to the database folder, so the thread reads the
    // files written above.
    tmp.write("ab.xml", "<arbeitsblaetter><thumbpath value=\"thumbs/\"/>" + items + "</arbeitsblaetter>");
    list.setParentDBPath(tmp.path());
    list.setDataBasePath(tmp.path());
    list.setDataBaseFile("ab.xml");
    ASSERT_EQ(list.loadFromFile(), 0);
    list.checkThumbAvailability();
  }

  // Pumps the main loop until the thread ends, then a little longer.
  void runToEnd(TThumbThread& thread) {
    // The loop must be pumped, because the worker blocks in synchronize() until this loop runs its
    // call. finished() ends the wait for a thread that posts no end message.
    while (!ended && !thread.finished()) {
      if (!loop.dispatchOne()) std::this_thread::yield();
    }
    thread.waitFor();
    // Drains what was posted between the last dispatch and the thread's end.
    while (loop.dispatchOne()) {
    }
  }

  TempFolder tmp;
  TMaterialien list;
  sys::MainLoop loop;
  sys::MessageTarget target = 0;
  std::vector<Msg> received;
  bool ended = false;
  std::string good;
};

// Each kind of item: a picture, no thumbnail file, a corrupt file, a truncated
// file, a thumbnail rendered before. A failed picture never ends the run.
TEST_F(ThumbFixture, ReportsEveryItemAndGoesOnAfterFailures) {
  // Items 0 to 4: a good picture; a name with no file, expected as (1, 2); text that is no JPEG,
  // (2, 1); D.JPG beside the truncated d.jpg, expected as (3, 1); and a second a.jpg already
  // rendered, which gets only PROGRESS and keeps its 5x5 bitmap.
  makeList("<ab><thumb>a.jpg</thumb></ab><ab><thumb>missing.jpg</thumb></ab><ab><thumb>c.jpg</thumb></ab>"
           "<ab><thumb>D.JPG</thumb></ab><ab><thumb>a.jpg</thumb></ab>",
           {{"a.jpg", good}, {"c.jpg", "this is no JPEG"}, {"d.jpg", good.substr(0, good.size() * 2 / 3)}});
  sys::Bitmap24 before = solid(5, 5, 0x123456);
  list.itemAt(4)->setBmp(&before);
  list.itemAt(4)->setThumbRendered(true);

  auto thread = TThumbThread::Create(loop, target, &list, 96, 128, kWhite, false, true, V::tvaBottom);
  EXPECT_EQ(thread->priority(), sys::TThreadPriority::tpLowest);
  runToEnd(*thread);
  const uintptr_t tid = thread->threadId();
  const std::vector<Msg> expected = {
      {WM_THUMBTHREAD_START, tid, 0},      {WM_THUMBTHREAD_PROGRESS, 0, 0},
      {WM_THUMBTHREAD_ITEMFAILED, 1, 2},   {WM_THUMBTHREAD_PROGRESS, 1, 0},
      {WM_THUMBTHREAD_ITEMFAILED, 2, 1},   {WM_THUMBTHREAD_PROGRESS, 2, 0},
      {WM_THUMBTHREAD_ITEMFAILED, 3, 1},   {WM_THUMBTHREAD_PROGRESS, 3, 0},
      {WM_THUMBTHREAD_PROGRESS, 4, 0},     {WM_THUMBTHREAD_DONE, tid, 0},
  };
  EXPECT_EQ(received, expected);
  EXPECT_TRUE(thread->done());

  // a.jpg fills the cell exactly; the shadow moves the right edge to 93, so column 93 holds the
  // first, darkest shadow line.
  const TMatItem& a = *list.itemAt(0);
  EXPECT_TRUE(a.thumbRendered());
  EXPECT_EQ(a.bmp().width(), 96);
  EXPECT_EQ(a.bmp().height(), 128);
  EXPECT_EQ(a.bmp().pixel(95, 0), kWhite);           // beside the shadow
  EXPECT_GE(a.bmp().pixel(50, 60) & 0xFF, 0xF0u);    // red inside the picture
  EXPECT_EQ(a.bmp().pixel(93, 60), 0xA2A2A2u);       // the first shadow line
  for (int i : {1, 2, 3}) EXPECT_FALSE(list.itemAt(i)->thumbRendered()) << i;
  EXPECT_EQ(list.itemAt(4)->bmp().width(), 5);  // left as it was
}

TEST_F(ThumbFixture, MissingFolderEmptyListAndFilteredList) {
  // The item is on page 3, used by the page filter below. No thumbnail folder is made, so the
  // first thread aborts with lParam 22 and done() stays false.
  makeList("<ab page=\"3\"><thumb>a.jpg</thumb></ab>", {}, false);
  {
    auto thread = TThumbThread::Create(loop, target, &list, 96, 128, kWhite, false, true, V::tvaBottom);
    runToEnd(*thread);
    EXPECT_EQ(received, (std::vector<Msg>{{WM_THUMBTHREAD_ABORTED, thread->threadId(), 22}}));
    EXPECT_FALSE(thread->done());
  }
  // Nothing visible: the thread ends without any message.
  received.clear();
  ended = false;
  // Pages 7 to 8 hide the page-3 item, so count() is 0.
  list.filterSettings().setFilterMode(TMatFilterMode::fmSeite);
  list.filterSettings().addPageInterval({7, 8});
  list.applyFilter();
  ASSERT_EQ(list.count(), 0);
  auto quiet = TThumbThread::Create(loop, target, &list, 96, 128, kWhite, false, true, V::tvaBottom);
  // The thread is joined without pumping; the drain afterwards shows that nothing was posted.
  quiet->waitFor();
  while (loop.dispatchOne()) {
  }
  EXPECT_TRUE(received.empty());
}

// Search hits carry their own thumbnail folder; the hit list's own folder
// need not exist.
TEST_F(ThumbFixture, SearchHitsUseTheirOwnFolders) {
  // Only the base list has a thumbnail folder; the hit list has no database path, so the folder
  // check is skipped for search hits.
  makeList("<ab><thumb>a.jpg</thumb></ab>", {{"a.jpg", good}});
  TMaterialien hits;
  hits.setTyp(TMatListType::mltSuchErgebnisse);
  hits.addItem(std::make_unique<TMatFoundItem>(list.itemAt(0)));
  auto thread = TThumbThread::Create(loop, target, &hits, 144, 192, kWhite, true, false, V::tvaBottom);
  runToEnd(*thread);
  // START, PROGRESS and DONE with no ITEMFAILED: the picture was found through the wrapped item.
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1], (Msg{WM_THUMBTHREAD_PROGRESS, 0, 0}));
  EXPECT_EQ(received[2].id, WM_THUMBTHREAD_DONE);
  EXPECT_TRUE(hits.itemAt(0)->thumbRendered());
  EXPECT_EQ(hits.itemAt(0)->bmp().width(), 144);
}

// Stopping while the worker waits for the main thread: the wait serves the
// request, the thread ends, and nothing arrives after the stop.
TEST_F(ThumbFixture, StopInTheMiddleIsClean) {
  std::string items;
  for (int i = 0; i < 40; ++i) items += "<ab><thumb>a.jpg</thumb></ab>";
  makeList(items, {{"a.jpg", good}});
  auto thread = TThumbThread::Create(loop, target, &list, 96, 128, kWhite, false, true, V::tvaBottom);
  int progress = 0;
  // ended must still be false here, or the run finished before the stop and the test would prove
  // nothing.
  while (progress < 5 && !ended) {
    if (loop.dispatchOne()) {
      progress = static_cast<int>(std::count_if(received.begin(), received.end(),
                                                [](const Msg& m) { return m.id == WM_THUMBTHREAD_PROGRESS; }));
    } else {
      std::this_thread::yield();
    }
  }
  ASSERT_FALSE(ended);
  while (loop.pending() == 0) std::this_thread::yield();  // the next request or message is waiting
  thread->terminate();
  const std::size_t queued = loop.pending();
  // No dispatching happens during this wait, so the stop must free a worker waiting in
  // synchronize(); the queue may shrink but never grow.
  thread->waitFor();
  EXPECT_LE(loop.pending(), queued);  // at most the waiting request was served
  while (loop.dispatchOne()) {
  }
  EXPECT_FALSE(thread->done());
  for (const Msg& m : received) {
    EXPECT_NE(m.id, WM_THUMBTHREAD_DONE);
    EXPECT_NE(m.id, WM_THUMBTHREAD_ABORTED);
  }
  // The five reported items hold thumbnails, and the stop came before the last one.
  int rendered = 0;
  for (int i = 0; i < list.totalCount(); ++i) rendered += list.itemAt(i)->thumbRendered();
  EXPECT_GE(rendered, 5);
  EXPECT_LT(rendered, 40);
  const std::size_t seen = received.size();
  // Destroying a thread that has already ended posts nothing.
  thread.reset();
  EXPECT_EQ(received.size(), seen);
  EXPECT_EQ(loop.pending(), 0u);
}

}  // namespace
}  // namespace catalog
