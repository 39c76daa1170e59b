#include "ui/platform/edit.h"

#include "ui/platform/exception_guard.h"

namespace ui::platform {

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!onChange) return;
    auto handler = onChange;
    guarded([&] { handler(text); });
  });
  connect(this, &QLineEdit::returnPressed, this, [this] {
    if (!onEnter) return;
    auto handler = onEnter;
    guarded(handler);
  });
}

}  // namespace ui::platform
