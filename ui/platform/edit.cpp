#include "ui/platform/edit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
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
    completer->popup()->installEventFilter(this);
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

bool Edit::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (lookupFrame_ && completer() && watched == completer()->popup() &&
      (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
    alignLookupList();
  return QLineEdit::eventFilter(watched, event);
}

void Edit::alignLookupList() {
  QWidget* list = completer()->popup();
  const QRect frame(lookupFrame_->mapToGlobal(QPoint(0, 0)), lookupFrame_->size());
  // Below the frame; above it where the list was put above the edit for
  // want of room on the screen.
  const bool above = list->geometry().top() < mapToGlobal(QPoint(0, 0)).y();
  const int top = above ? frame.top() - list->height() : frame.bottom() + 1;
  const QRect wanted(frame.left(), top, frame.width(), list->height());
  if (list->geometry() != wanted) list->setGeometry(wanted);
}

}  // namespace ui::platform
