/*
 * Renders a thumbnail cell for each item of a materials list on a worker thread. The constructor
 * copies the style, the list's thumbs folder, its item count and whether it holds search hits.
 * After that the worker touches the list only inside synchronize() calls. For each index,
 * renderThumb looks up the item and its file on the main thread, then reads, decodes and draws the
 * cell on the worker. It then stores the cell on the main thread, but only if the item is still
 * the same and no stop came. Start, progress, per-item failures, done and abort are posted to
 * frmHandle.
 */
#include "catalog/threads/thumb_thread.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "catalog/model/mat_found_item.h"
#include "catalog/model/materialien.h"
#include "catalog/sys/jpeg_image.h"
#include "catalog/sys/paths.h"

namespace catalog {
namespace {

// Thumbnail files larger than this are not read.
constexpr std::size_t kMaxThumbFileBytes = std::size_t{64} << 20;

// Rounds to the nearest whole number, halves to even.
int roundEven(double v) {
  if (!(v < 2e9)) return 2000000000;  // also NaN: the fit then takes the cell's height
  if (v < -2e9) return -2000000000;
  // Example: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(v));
}

// The same level goes into each of the three low bytes, so 162 gives 0xA2A2A2.
uint32_t grey(int level) {
  const auto g = static_cast<uint32_t>(level);
  return g | g << 8 | g << 16;
}

// Copies src into dst with its top-left corner at (x, y), clipped to dst.
void blit(const sys::Bitmap24& src, sys::Bitmap24& dst, int x, int y) {
  // Example: a source 10 pixels wide at x = -3 in a target 5 wide gives x0 = 0 and x1 = 5, so five
  // pixels are copied, starting at source column 3. Each pixel is 3 bytes.
  const int x0 = std::max(x, 0), x1 = std::min(x + src.width(), dst.width());
  const int y0 = std::max(y, 0), y1 = std::min(y + src.height(), dst.height());
  if (x1 <= x0) return;
  for (int row = y0; row < y1; ++row) {
    std::memcpy(dst.row(row) + x0 * 3, src.row(row - y) + (x0 - x) * 3, static_cast<std::size_t>(x1 - x0) * 3);
  }
}

}  // namespace

TThumbThread::TThumbThread(sys::MainLoop& loop, sys::MessageTarget hnd, TMaterialien* items, int w, int h,
                           TColor bgColor, bool border, bool shadow, TThumbVerticalAlign valign)
    : WorkerThread(loop), theList(items), frmHandle(hnd) {
  fStyle.width = w;
  fStyle.height = h;
  fStyle.backgroundColor = bgColor;
  fStyle.withBorder = border;
  fStyle.withShadow = shadow;
  fStyle.vAlign = valign;
  // Only the path, count and type are read here. A later change in the list's count does not reach
  // the loop in Execute.
  if (theList) {
    fThumbsPath = sys::XMLPathToPath(theList->thumbPathAbs());
    fCount = theList->count();
    fSearchHits = theList->typ() == TMatListType::mltSuchErgebnisse;
  }
}

std::unique_ptr<TThumbThread> TThumbThread::Create(sys::MainLoop& loop, sys::MessageTarget hnd, TMaterialien* items,
                                                   int w, int h, TColor bgColor, bool border, bool shadow,
                                                   TThumbVerticalAlign valign) {
  auto thread = std::make_unique<TThumbThread>(loop, hnd, items, w, h, bgColor, border, shadow, valign);
  // The priority is set before start(), so the worker runs at lowest priority from its first step.
  thread->setPriority(sys::TThreadPriority::tpLowest);
  thread->start();
  return thread;
}

// The worker is stopped and joined before the members it reads are destroyed.
TThumbThread::~TThumbThread() { terminateAndWait(); }

TThumbPlacement TThumbThread::placeThumb(int bw, int bh, const TThumbStyle& style) {
  TThumbPlacement p;
  const int w = style.width, h = style.height;
  p.tw = w;
  // Example: a 300x600 picture in a 100x100 cell first gives th = 200, which is too tall. So th
  // becomes 100 and tw becomes 50, giving left = 25 and right = 75.
  p.th = roundEven(static_cast<double>(bh) / bw * w);
  if (p.th > h) {
    p.th = h;
    p.tw = roundEven(static_cast<double>(bw) / bh * h);
  }
  p.left = (w - p.tw) / 2;
  p.right = p.left + p.tw;
  switch (style.vAlign) {
    case TThumbVerticalAlign::tvaTop:
      p.top = 0;
      p.bottom = p.th;
      break;
    case TThumbVerticalAlign::tvaMiddle: {
      const int half = (h - p.th) / 2;
      // Example: h = 100 and th = 75 give half = 12, so the picture spans rows 11 to 86.
      p.top = half - 1;
      p.bottom = p.th + half - 1;
      break;
    }
    case TThumbVerticalAlign::tvaBottom:
      // When the picture fills the height, top is 0 while bottom stays h - 1, one row short of th.
      p.top = p.th < h ? h - p.th - 1 : 0;
      p.bottom = h - 1;
      break;
  }
  // Three pixels are taken from the right and the bottom so the three shadow lines stay inside the
  // cell.
  if (style.withShadow) {
    p.right -= 3;
    p.bottom -= 3;
  }
  return p;
}

sys::Bitmap24 TThumbThread::renderCell(const sys::Bitmap24& picture, int bw, int bh, const TThumbStyle& style) {
  sys::Bitmap24 cell(style.width, style.height);
  if (cell.empty()) return cell;
  cell.fill(style.backgroundColor);
  const TThumbPlacement p = placeThumb(bw, bh, style);
  const int dw = p.right - p.left, dh = p.bottom - p.top;
  if (dw > 0 && dh > 0 && !picture.empty()) {
    // The picture is stretched only when its decoded size differs from the drawn size.
    if (picture.width() == dw && picture.height() == dh) {
      blit(picture, cell, p.left, p.top);
    } else {
      blit(picture.stretched(dw, dh), cell, p.left, p.top);
    }
  }
  if (style.withBorder) {
    const TColor c = style.borderColor;
    cell.line(p.left, p.top, p.right - 1, p.top, c);
    cell.line(p.right - 1, p.top, p.right - 1, p.bottom, c);
    cell.line(p.right - 1, p.bottom, p.left, p.bottom, c);
    cell.line(p.left, p.bottom, p.left, p.top, c);
  }
  if (style.withShadow) {
    for (int i = 0; i < 3; ++i) {
      // The shadow lines get lighter outward, at levels 162, 196 and 230.
      const uint32_t c = grey(128 + 34 * (i + 1));
      cell.line(p.right + i, p.top + i, p.right + i, p.bottom + i, c);
      cell.line(p.right + i, p.bottom + i, p.left + i, p.bottom + i, c);
    }
  }
  return cell;
}

std::optional<sys::Bitmap24> TThumbThread::renderThumbFile(std::string_view jpeg, const TThumbStyle& style,
                                                           std::string* error) {
  auto header = sys::readJpegHeader(jpeg, error);
  if (!header) return std::nullopt;
  const int bw = header->width, bh = header->height;
  if (bw <= 0 || bh <= 0) {
    if (error) *error = "empty picture";
    return std::nullopt;
  }
  // The geometry uses the file's size; the decode needs only the drawn size.
  const TThumbPlacement p = placeThumb(bw, bh, style);
  sys::JpegDecodeOptions options;
  // max(1, ...) keeps the minimum positive even when the placement leaves no width or height.
  options.minWidth = std::max(1, p.right - p.left);
  options.minHeight = std::max(1, p.bottom - p.top);
  auto picture = sys::decodeJpeg(jpeg, options, nullptr, error);
  if (!picture) return std::nullopt;
  return renderCell(*picture, bw, bh, style);
}

void TThumbThread::renderThumb(int index) {
  // On the main thread: the item and the file of its picture.
  const TMatItem* item = nullptr;
  bool skip = false, noFile = false;
  std::string path;
  // Every access to the list happens in these synchronized blocks on the main thread.
  synchronize([&] {
    if (terminated() || !theList) {
      skip = true;
      return;
    }
    item = theList->getMatItem(index);
    if (!item || item->thumbRendered()) {
      skip = true;
    } else if (!item->thumbFileAvail()) {
      noFile = true;
    } else if (const auto* hit = dynamic_cast<const TMatFoundItem*>(item)) {
      path = sys::joinPath(sys::XMLPathToPath(hit->itemThumbPath()), hit->thumbnail());
    } else {
      path = sys::joinPath(fThumbsPath, item->thumbnail());
    }
  });
  if (skip) return;
  if (noFile) {
    // lParam 2 means the item has no thumbnail file; lParam 1, below, means reading or decoding
    // failed.
    postMessage(frmHandle, WM_THUMBTHREAD_ITEMFAILED, static_cast<uintptr_t>(index), 2);
    return;
  }

  // Here, on the worker: read, decode and draw.
  std::optional<sys::Bitmap24> cell;
  // A file that cannot be read, or is over the size limit, leaves cell empty and counts as a
  // failure.
  if (auto data = sys::readWholeFile(path, nullptr, kMaxThumbFileBytes)) cell = renderThumbFile(*data, fStyle);
  if (!cell) {
    postMessage(frmHandle, WM_THUMBTHREAD_ITEMFAILED, static_cast<uintptr_t>(index), 1);
    return;
  }

  // On the main thread again: store the picture, unless a stop came or the
  // list changed in between.
  synchronize([&] {
    if (terminated()) return;
    TMatItem* now = theList->getMatItem(index);
    // The cell is dropped if the index now holds another item or that item was rendered meanwhile.
    if (now != item || now->thumbRendered()) return;
    now->setBmp(&*cell);
    now->setThumbRendered(true);
  });
}

void TThumbThread::Execute() {
  // fDone is set again only after a full run.
  fDone = false;
  if (fCount <= 0) return;
  // Search-hit lists skip this check because each hit names its own folder.
  if (!fSearchHits && !sys::directoryExists(fThumbsPath)) {
    postMessage(frmHandle, WM_THUMBTHREAD_ABORTED, threadId(), 22);
    return;
  }
  postMessage(frmHandle, WM_THUMBTHREAD_START, threadId(), 0);
  for (int n = 0; n < fCount && !terminated(); ++n) {
    fIndex = n;
    renderThumb(n);
    // Progress is posted for every index, including skipped and failed ones.
    postMessage(frmHandle, WM_THUMBTHREAD_PROGRESS, static_cast<uintptr_t>(n), 0);
  }
  if (!terminated()) {
    postMessage(frmHandle, WM_THUMBTHREAD_DONE, threadId(), 0);
    fDone = true;
  } else {
    // Refused: a stopped thread reports nothing more.
    postMessage(frmHandle, WM_THUMBTHREAD_ABORTED, threadId(), 0);
  }
}

}  // namespace catalog
