#include "ui/platform/modal_host.h"

#include <utility>

namespace ui::platform {
namespace {

ModalHost::Handler& slot() {
  static ModalHost::Handler handler;
  return handler;
}

}  // namespace

ModalHost::ModalHost(Handler handler) : previous_(std::exchange(slot(), std::move(handler))) {}

ModalHost::~ModalHost() { slot() = std::move(previous_); }

const ModalHost::Handler& ModalHost::current() { return slot(); }

}  // namespace ui::platform
