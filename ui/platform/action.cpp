/*
 * Implements the actions and the key dispatcher declared alongside. A triggered action runs a copy
 * of its onExecute handler inside the exception guard. The dispatcher keeps its entries sorted by
 * falling priority, then by the order they were added. match returns the first enabled action with
 * an exact shortcut, and dispatch hands that action to execute, which refuses disabled actions.
 */
#include "ui/platform/action.h"

#include <algorithm>

#include <QKeyEvent>

#include "ui/platform/exception_guard.h"

namespace ui::platform {

Action::Action(const QString& caption, QObject* parent) : QAction(caption, parent) {
  // Shortcuts stay local to a focused menu; forms dispatch keys themselves.
  setShortcutContext(Qt::WidgetShortcut);
  connect(this, &QAction::triggered, this, [this] {
    if (!onExecute) return;
    // Copy: the handler may replace itself or delete its action's owner.
    auto handler = onExecute;
    guarded([&] { handler(*this); });
  });
}

Action::~Action() = default;

void Action::setImageIndex(int index) {
  if (imageIndex_ == index) return;
  imageIndex_ = index;
  emit changed();
}

void Action::setHint(const QString& hint) {
  setToolTip(hint);
  setStatusTip(hint);
}

bool Action::execute() {
  if (!isEnabled()) return false;
  trigger();
  return true;
}

void ShortcutDispatcher::add(Action* action, int priority) {
  if (!action) return;
  // Removing first keeps each action in the list once; adding it again gives it the new priority
  // and a fresh, later order.
  remove(action);
  entries_.push_back({action, priority, nextOrder_++});
  // Higher priority first, earlier order among equals. For example, big added at 0 and then
  // gotoPage at 1 end up as [gotoPage, big].
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
  });
}

void ShortcutDispatcher::remove(Action* action) {
  // Also drops entries whose QPointer has gone null because their action was deleted.
  std::erase_if(entries_, [action](const Entry& e) { return !e.action || e.action == action; });
}

Action* ShortcutDispatcher::match(const QKeyEvent& event) const {
  const int key = event.key();
  // A lone modifier press, or a key Qt cannot name, never matches.
  if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Control || key == Qt::Key_Shift ||
      key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr) {
    return nullptr;
  }
  // The keypad flag is cleared, so a keypad key matches the same shortcut as the main-row key.
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  const QKeySequence pressed(QKeyCombination(mods, Qt::Key(key)));
  for (const Entry& e : entries_) {
    if (!e.action || !e.action->isEnabled()) continue;
    for (const QKeySequence& seq : e.action->shortcuts()) {
      // Exact match only, so Ctrl+Shift+D never runs a Ctrl+D action.
      if (seq.matches(pressed) == QKeySequence::ExactMatch) return e.action;
    }
  }
  return nullptr;
}

bool ShortcutDispatcher::dispatch(const QKeyEvent& event) {
  Action* action = match(event);
  return action && action->execute();
}

}  // namespace ui::platform
