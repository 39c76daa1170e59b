#include "ui/platform/edit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>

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

void Edit::setLookupItems(const QStringList& items) {
  lookupItems_ = items;
  if (!lookupModel_) {
    lookupModel_ = new QStringListModel(this);
    auto* completer = new QCompleter(lookupModel_, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(completer);
  }
  // An open list may be in the middle of handling a key (Enter on it runs
  // onEnter, which may come here): its model changes only after that, so
  // the list never works on rows that went away under it.
  if (!completer()->popup()->isVisible()) {
    fillLookupList();
    return;
  }
  if (lookupFillQueued_) return;
  lookupFillQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        lookupFillQueued_ = false;
        fillLookupList();
      },
      Qt::QueuedConnection);
}

void Edit::fillLookupList() {
  if (lookupModel_->stringList() != lookupItems_) lookupModel_->setStringList(lookupItems_);
}

}  // namespace ui::platform
