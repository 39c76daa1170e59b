// The thumbnails of a materials grid, made in a worker thread: each visible
// material's thumbnail JPEG is decoded, fitted into a cell of the grid's size
// and framed with a shadow or a border, and stored in the material.
//
// Division of work: the worker reads and decodes the files and draws the
// cells; everything that touches the materials list (finding the item and its
// file, storing the finished picture) runs on the main thread through
// synchronize(), so the list is never used by two threads at once. The JPEG
// is decoded with DCT scaling to just the size the cell needs.
//
// Messages to the receiver (wParam, lParam):
//   START (thread id, 0) before the first item;
//   ITEMFAILED (index, 2) for an item without thumbnail file, (index, 1) for
//     a picture that is missing, unreadable, corrupt, truncated or empty; the
//     run goes on with the next item;
//   PROGRESS (index, 0) after each item, rendered or not;
//   DONE (thread id, 0) after the last item;
//   ABORTED (thread id, 22) instead of START when the thumbnail folder does
//     not exist (not for a list of search hits, whose pictures lie in their
//     own lists' folders).
// After a stop request (terminate(), stopping or freeing the thread) the
// thread posts nothing more and touches the list no more.
//
// The main window must stop the thread before it changes or frees the list.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/sys/bitmap24.h"
#include "catalog/sys/main_loop.h"
#include "catalog/sys/worker_thread.h"
#include "catalog/base/tools.h"

namespace catalog {

class TMaterialien;

enum class TThumbVerticalAlign { tvaTop, tvaMiddle, tvaBottom };

constexpr uint32_t WM_THUMBTHREAD_START = sys::WM_APP + 441;
constexpr uint32_t WM_THUMBTHREAD_PROGRESS = sys::WM_APP + 442;
constexpr uint32_t WM_THUMBTHREAD_ITEMFAILED = sys::WM_APP + 443;
constexpr uint32_t WM_THUMBTHREAD_DONE = sys::WM_APP + 445;
constexpr uint32_t WM_THUMBTHREAD_ABORTED = sys::WM_APP + 446;

// How a thumbnail cell looks.
struct TThumbStyle {
  int width = 0;
  int height = 0;
  TColor backgroundColor = 0xFFFFFF;
  TColor borderColor = 0x808080;
  bool withBorder = false;
  bool withShadow = false;
  TThumbVerticalAlign vAlign = TThumbVerticalAlign::tvaBottom;
};

// Where the picture goes in the cell: [left, right) x [top, bottom); tw x th
// is the fitted size before the shadow takes its 3 pixels.
struct TThumbPlacement {
  int tw = 0, th = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TThumbPlacement&) const = default;
};

class TThumbThread final : public sys::WorkerThread {
 public:
  // Fills the fields; the count of visible items, the list's kind and its
  // thumbnail folder are taken now, on the main thread. Does not start.
  TThumbThread(sys::MainLoop& loop, sys::MessageTarget hnd, TMaterialien* items, int w, int h, TColor bgColor,
               bool border, bool shadow, TThumbVerticalAlign valign);
  // Creates the thread and starts it at once at the lowest priority.
  static std::unique_ptr<TThumbThread> Create(sys::MainLoop& loop, sys::MessageTarget hnd, TMaterialien* items,
                                              int w, int h, TColor bgColor, bool border, bool shadow,
                                              TThumbVerticalAlign valign);
  // Stops the thread and waits for it.
  ~TThumbThread() override;

  // Every item was handled and no stop was requested.
  bool done() const { return fDone.load(); }
  const TThumbStyle& style() const { return fStyle; }
  // The thumbnail folder as a file-system path.
  const std::string& thumbsPath() const { return fThumbsPath; }

  // The fit of a bw x bh picture into the cell.
  static TThumbPlacement placeThumb(int bw, int bh, const TThumbStyle& style);
  // The cell for a picture whose file has the size bw x bh; picture may be a
  // reduced decode of it (it is stretched to the placement).
  static sys::Bitmap24 renderCell(const sys::Bitmap24& picture, int bw, int bh, const TThumbStyle& style);
  // The cell for a JPEG file held in memory, decoded at the size the cell
  // needs; nullopt (and the reason in *error) when the file does not decode
  // or has no pixels.
  static std::optional<sys::Bitmap24> renderThumbFile(std::string_view jpeg, const TThumbStyle& style,
                                                      std::string* error = nullptr);

 protected:
  void Execute() override;

 private:
  void renderThumb(int index);

  TMaterialien* theList;
  std::string fThumbsPath;
  sys::MessageTarget frmHandle;
  TThumbStyle fStyle;
  int fCount = 0;
  bool fSearchHits = false;
  std::atomic<int> fIndex{0};
  std::atomic<bool> fDone{false};
};

}  // namespace catalog
