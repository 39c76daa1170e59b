// A top-level window of the program (main window or dialog).
//
// What a form adds to a plain Qt window:
// - key preview: the form sees key presses and releases before the control
//   that has the focus, dispatches them to its actions' shortcuts, and may
//   eat them; Enter and Esc press its default and cancel buttons;
// - a form-level mouse-wheel hook that sees wheel steps before the control
//   under the pointer;
// - modal showing with an integer result (1 ok or yes, 2 cancel or no, as the
//   program's dialogs use them); closing a modal form gives 2; while the
//   program ends unattended, modal forms are logged instead of shown;
// - stored and centred positions (a stored place from another screen is
//   fitted into the screen the form shows on), a borderless look, the
//   window state as a number (0 normal, 1 minimized, 2 maximized);
// - "size or move ended": the window manager does not report the end of an
//   interactive move or resize, so the form reports it once the geometry has
//   been still for a short while; a maximize or restore is reported on its
//   own and does not also count as a size change;
// - the program's exception guard around every handler it calls.
//
// Children may be docked to the form's edges (align.h).
#pragma once

#include <functional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/platform/action.h"

class QAbstractButton;
class QEventLoop;
class QKeyEvent;

namespace ui::platform {

class Form : public QWidget {
  Q_OBJECT

 public:
  // Results of showModal().
  static constexpr int mrNone = 0;
  static constexpr int mrOk = 1;
  static constexpr int mrCancel = 2;

  // How long the geometry must stay unchanged before a size or move counts
  // as ended, and how long after a maximize or restore resize events are
  // taken as part of that command.
  static constexpr int kSizeMoveSettleMs = 150;
  static constexpr int kStateCommandSettleMs = 300;

  // `owner`: the window this form belongs to and is centred on (may be null).
  explicit Form(QWidget* owner = nullptr);
  ~Form() override;

  QWidget* owner() const { return owner_; }

  // Without caption bar and system buttons (the form draws its own).
  void setFrameless(bool frameless);
  bool isFrameless() const;

  // ---- Keys ---------------------------------------------------------------
  // With key preview on (the default), key events of any control of the form
  // pass through onKeyDown / onKeyUp first; returning true eats the event.
  // Key presses that match an action of shortcuts() run that action first.
  void setKeyPreview(bool on) { keyPreview_ = on; }
  bool keyPreview() const { return keyPreview_; }
  std::function<bool(QKeyEvent& event)> onKeyDown;
  std::function<bool(QKeyEvent& event)> onKeyUp;
  ShortcutDispatcher& shortcuts() { return shortcuts_; }

  // Enter clicks the default button and Esc the cancel button (when they
  // are enabled and visible), unless a preview handler ate the key.
  void setDefaultButton(QAbstractButton* button);
  void setCancelButton(QAbstractButton* button);

  // ---- Mouse wheel --------------------------------------------------------
  struct WheelInfo {
    QPoint globalPos;
    int delta = 0;  // wheel angle in eighths of a degree; > 0 turned forward (content moves toward its start)
    QWidget* widgetAtPointer = nullptr; // the control the event is for
    QWidget* childAtPointer = nullptr;  // the form's direct child at the pointer
  };
  // Sees wheel events over the form before the control under the pointer;
  // returning true marks them handled.
  std::function<bool(const WheelInfo& wheel)> onMouseWheel;

  // ---- Life cycle ---------------------------------------------------------
  std::function<void()> onShow;   // each time the form is shown
  std::function<void()> onClose;  // when the form closes (also a modal end)
  // Asked when the form is to close: by close(), the window manager (its
  // close button, Alt+F4, a task bar) or closing all windows, also while it
  // is shown modally; false keeps it open. A modal result set by the form's
  // own buttons ends it without asking. While the program ends unattended
  // the form closes without asking (nobody is there to answer), and an
  // exception in the handler keeps it open.
  std::function<bool()> onCloseQuery;

  // ---- Modal showing ------------------------------------------------------
  // Shows the form application-modal and returns once a modal result is set
  // or the form is closed (result mrCancel). Returns mrCancel when the form
  // is destroyed while it is shown. Not re-entrant for one form.
  int showModal();
  // A non-zero result ends a running modal show.
  void setModalResult(int result);
  int modalResult() const { return modalResult_; }
  bool isShowingModal() const { return loop_ != nullptr; }

  // ---- Ending without the user ----------------------------------------------
  // While the program ends on a termination request (log-out, shut-down)
  // nobody is there to answer: showModal() then shows nothing, writes the
  // form's logText() to the warning log and returns mrCancel at once, so no
  // form stops the program from ending.
  static void setUnattended(bool unattended);
  // What the form would have told the user, as plain text: its caption.
  virtual QString logText() const;

  // ---- Geometry -----------------------------------------------------------
  // Left, top (window frame) and width, height (client area).
  void setBounds(const QRect& bounds);
  QRect bounds() const;
  // Places the form at `bounds` as a remembered place that may come from
  // another screen: when the form is next shown, its bounds are moved and
  // shrunk where needed so that the form with its window frame lies in the
  // available area of a screen (fitToScreens, screen_fit.h); a place that
  // fits is kept as it is. As some platforms report the frame only once the
  // window is on the screen, the fit is made again when the form's place
  // has settled after showing. Only in the normal window state; a later
  // setBounds places the form as given instead.
  void setBoundsOnScreen(const QRect& bounds);
  // Centres the form on its owner window, or on the screen without owner.
  void centreOnOwner();
  // Centre on the owner each time the form is shown.
  void setCentreOnShow(bool on) { centreOnShow_ = on; }
  // 0 normal, 1 minimized, 2 maximized.
  int windowStateValue() const;

  // The user finished moving or sizing the window.
  std::function<void()> onSizeMoveEnded;
  // The window was maximized, minimized or restored (new state value).
  std::function<void(int state)> onWindowStateCommand;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void setVisible(bool visible) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool previewKey(QWidget* receiver, QKeyEvent& event);
  bool previewWheel(QWidget* receiver, QWheelEvent& event);
  bool alreadySeen(QWidget* receiver, QEvent* event);
  void noteGeometryChange();
  // Moves and shrinks the form into a screen (setBoundsOnScreen), with its
  // frame as far as the platform knows it.
  void fitToScreen();
  void endModal(int result);

  QPointer<QWidget> owner_;
  bool keyPreview_ = true;
  bool centreOnShow_ = false;
  ShortcutDispatcher shortcuts_;
  QPointer<QAbstractButton> defaultButton_;
  QPointer<QAbstractButton> cancelButton_;

  QEventLoop* loop_ = nullptr;
  int modalResult_ = mrNone;
  bool closing_ = false;

  QTimer sizeMoveTimer_;
  QTimer stateSettleTimer_;
  // setBoundsOnScreen: fit at the next show, and once more when the place
  // has settled after it.
  bool fitOnShow_ = false;
  QTimer fitSettleTimer_;

  // The event last previewed and the control it was for: Qt hands an
  // ignored key or wheel event on to the parents of that control, which must
  // not be previewed a second time.
  struct SeenEvent {
    int type = 0;
    quint64 timestamp = 0;
    int key = 0;
    int modifiers = 0;
    QPoint pos;
    QPointer<QWidget> receiver;
  } seen_;
};

}  // namespace ui::platform
