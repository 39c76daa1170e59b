// Actions: commands with a caption ("&" marks the mnemonic), a hint, key
// shortcuts, enabled, visible and checked states, an integer tag and a
// picture index, shared by menus, tool bars and keys.
//
// An action's shortcuts are shown in menus but never enter Qt's global
// shortcut map (two enabled actions on one key would both be refused there);
// keys reach actions through the ShortcutDispatcher of their form instead,
// which decides between actions sharing a key.
#pragma once

#include <functional>
#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QPointer>

class QKeyEvent;

namespace ui::platform {

class Action : public QAction {
  Q_OBJECT

 public:
  explicit Action(const QString& caption = {}, QObject* parent = nullptr);
  ~Action() override;

  // An integer the program sets before running the action (for example the
  // index of the list item a popup menu was opened on).
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // Index of the action's picture in the image list of its tool bar; -1 none.
  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int index);

  // The hint shown as tool tip and in the status bar.
  QString hint() const { return toolTip(); }
  void setHint(const QString& hint);

  // Runs when the action is triggered (menu, tool button, key, execute()).
  // Exceptions are reported through the program's exception reporter.
  std::function<void(Action&)> onExecute;

  // Triggers the action when it is enabled (a checkable action toggles
  // first); returns whether it ran.
  bool execute();

 private:
  int tag_ = 0;
  int imageIndex_ = -1;
};

// Routes key presses of one form to its actions. When several enabled
// actions share a key, the one added with the highest priority runs (the
// first added among equals). Disabled actions never take a key.
class ShortcutDispatcher {
 public:
  void add(Action* action, int priority = 0);
  void remove(Action* action);

  // The action that a key press would run; null when none.
  Action* match(const QKeyEvent& event) const;

  // Runs the matching action; returns whether one ran.
  bool dispatch(const QKeyEvent& event);

 private:
  struct Entry {
    QPointer<Action> action;
    int priority;
    int order;
  };
  std::vector<Entry> entries_;
  int nextOrder_ = 0;
};

}  // namespace ui::platform
