// The thumbnails of the materials grid: the main window starts and stops
// the thumbnail thread, which stores each finished picture in its material
// and reports by posted messages; each report repaints the material's row.
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/threads/thumb_thread.h"
#include "catalog/user/data_module.h"
#include "ui/main/main_window.h"
#include "ui/platform/main_thread.h"

namespace ui {
namespace {

// Messages of the main thread handled after a stop, before going on.
// (YieldMessages handles one more than asked: 181 rounds.)
constexpr int kMessageRoundsAfterStop = 180;
// Messages handled per drain of the queue before Qt gets its turn again.
constexpr int kDrainBatch = 64;

}  // namespace

void TfrmMain::createMessageQueue() {
  mainLoop_ = std::make_unique<catalog::sys::MainLoop>();
  queuePump_ = std::make_unique<platform::QueuePump>();
  mainLoop_->setWakeup(queuePump_->wakeup());
  queuePump_->setDrain([this] {
    for (int i = 0; i < kDrainBatch; ++i)
      if (!mainLoop_->dispatchOne()) return false;
    return mainLoop_->pending() > 0;
  });
  messageTarget_ = mainLoop_->registerTarget([this](catalog::sys::PostedMessage& message) { threadMessage(message); });
}

void TfrmMain::destroyMessageQueue() {
  stopThumbThread(false);
  // The search thread posts to the queue: it ends before the queue does.
  stopSearch();
  if (!mainLoop_) return;
  mainLoop_->detach(messageTarget_);
  mainLoop_->close();
}

void TfrmMain::threadMessage(catalog::sys::PostedMessage& message) {
  switch (message.id) {
    case catalog::WM_THUMBTHREAD_START:
      debugProgressCount = 0;
      debugSkipCount = 0;
      break;
    case catalog::WM_THUMBTHREAD_PROGRESS: {
      ++debugProgressCount;
      if (!vdtMaterialien->isVisible() || matFilledMode_ == catalog::TViewMode::vmDetailedList || matColumns_ < 1)
        break;
      // The whole index: lists may hold more than 65535 materials.
      const auto row = static_cast<int>(message.wParam / static_cast<uintptr_t>(matColumns_));
      if (row < vdtMaterialien->rootCount() && vdtMaterialien->isVisibleNode(vdtMaterialien->root(row)))
        vdtMaterialien->invalidateNode(vdtMaterialien->root(row));
      break;
    }
    case catalog::WM_THUMBTHREAD_ITEMFAILED:
      ++debugSkipCount;
      break;
    default:
      searchThreadMessage(message);
      break;
  }
}

void TfrmMain::startThumbThread() {
  if (!materialienSelected) return;
  stopThumbThread(true);
  const catalog::TViewMode mode = catalog::dModule->userPreferences().viewModeBook();
  if (mode == catalog::TViewMode::vmDetailedList || materialienSelected->thumbRenderingDone()) return;
  const bool grundschule =
      lehrwerkDetailsSelected && lehrwerkDetailsSelected->layout() == catalog::TLehrwerkLayout::llOderlinGrundschule;
  thumbThread = catalog::TThumbThread::Create(
      *mainLoop_, messageTarget_, materialienSelected, catalog::TViewModeSetting::thumbWidth(mode),
      catalog::TViewModeSetting::thumbHeight(mode), lehrwerkTheme ? lehrwerkTheme->fMatPanelColor : 0xFFFFFF,
      grundschule, !grundschule, catalog::TThumbVerticalAlign::tvaBottom);
}

void TfrmMain::stopThumbThread(bool messageRounds) {
  if (thumbThread) {
    if (!thumbThread->done()) thumbThread->terminateAndWait();
    thumbThread.reset();
  }
  if (messageRounds && mainLoop_) catalog::sys::YieldMessages(*mainLoop_, kMessageRoundsAfterStop);
}

void TfrmMain::resetAllThumbPics() {
  if (!lehrwerkDetailsSelected) return;
  for (int i = 0; i < lehrwerkDetailsSelected->tabCount(); ++i)
    if (catalog::TMaterialien* list = lehrwerkDetailsSelected->getMaterialien(i)) list->resetThumbPics();
}

}  // namespace ui
