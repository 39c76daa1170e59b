/*
 * A top-level window that previews key and wheel events for all its widgets, runs modally in its
 * own event loop, and keeps its bounds on the available screens. An application-wide filter sends
 * each key or wheel event aimed at this window through alreadySeen, then through previewKey or
 * previewWheel. showModal, setModalResult, endModal and closeEvent share loop_, closing_ and
 * modalResult_ so the loop ends once, with one result. Single-shot timers separate user moves and
 * sizes from window-manager placement and state changes.
 */
#include "ui/platform/form.h"

#include <stdexcept>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include "ui/platform/exception_guard.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/screen_fit.h"

namespace ui::platform {
namespace {

// Set while the program ends on a termination request (setUnattended).
bool endingUnattended = false;

}  // namespace

// sizeMoveTimer_ reports the end of a move or resize after kSizeMoveSettleMs of quiet.
// fitSettleTimer_ refits after a show once placement settles. stateSettleTimer_ only serves as a
// marker after a state change.
Form::Form(QWidget* owner) : QWidget(owner, Qt::Window), owner_(owner) {
  sizeMoveTimer_.setSingleShot(true);
  sizeMoveTimer_.setInterval(kSizeMoveSettleMs);
  connect(&sizeMoveTimer_, &QTimer::timeout, this, [this] {
    if (onSizeMoveEnded) guarded(onSizeMoveEnded);
  });
  stateSettleTimer_.setSingleShot(true);
  stateSettleTimer_.setInterval(kStateCommandSettleMs);
  fitSettleTimer_.setSingleShot(true);
  fitSettleTimer_.setInterval(kSizeMoveSettleMs);
  connect(&fitSettleTimer_, &QTimer::timeout, this, [this] {
    if (isVisible()) fitToScreen();
  });
  // Filtering on the application lets the form see events before the focused widget does;
  // eventFilter keeps only events aimed at this window.
  if (qApp) qApp->installEventFilter(this);
}

Form::~Form() {
  if (loop_) loop_->exit();
}

void Form::setFrameless(bool frameless) {
  setWindowFlag(Qt::FramelessWindowHint, frameless);
}

bool Form::isFrameless() const { return windowFlags().testFlag(Qt::FramelessWindowHint); }

void Form::setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }

void Form::setCancelButton(QAbstractButton* button) { cancelButton_ = button; }

// ---- Event preview ----------------------------------------------------------

bool Form::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Wheel) return false;
  if (!watched->isWidgetType()) return false;
  auto* receiver = static_cast<QWidget*>(watched);
  if (receiver->window() != this) return false;
  // Without this check, a key ignored by a child would be previewed again for each parent it
  // propagates to.
  if (alreadySeen(receiver, event)) return false;
  if (type == QEvent::Wheel) return previewWheel(receiver, static_cast<QWheelEvent&>(*event));
  return previewKey(receiver, static_cast<QKeyEvent&>(*event));
}

bool Form::alreadySeen(QWidget* receiver, QEvent* event) {
  SeenEvent now;
  now.type = event->type();
  if (now.type == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    now.timestamp = wheel->timestamp();
    now.key = wheel->angleDelta().y();
    now.modifiers = int(wheel->modifiers());
    now.pos = wheel->globalPosition().toPoint();
  } else {
    auto* key = static_cast<QKeyEvent*>(event);
    now.timestamp = key->timestamp();
    now.key = key->key();
    now.modifiers = int(key->modifiers());
  }
  // The same event handed on from a control to one of its parents.
  const bool propagated = seen_.receiver && seen_.receiver != receiver &&
                          receiver->isAncestorOf(seen_.receiver) && seen_.type == now.type &&
                          seen_.timestamp == now.timestamp && seen_.key == now.key &&
                          seen_.modifiers == now.modifiers && seen_.pos == now.pos;
  // A match needs an earlier receiver inside this one, with equal type, timestamp, key or wheel
  // delta, and modifiers; pos is filled only for wheel events.
  if (propagated) return true;
  now.receiver = receiver;
  seen_ = now;
  return false;
}

bool Form::previewKey(QWidget* receiver, QKeyEvent& event) {
  if (event.type() == QEvent::KeyRelease) {
    if (!keyPreview_ || !onKeyUp) return false;
    // Copied before the call so the handler may replace onKeyUp while it runs.
    auto handler = onKeyUp;
    return guardedOr(false, [&] { return handler(event); });
  }
  // Precedence: registered shortcuts first, then onKeyDown when key preview is on, then the
  // default and cancel buttons. The first of these that handles the key consumes it.
  if (shortcuts_.dispatch(event)) return true;
  if (keyPreview_ && onKeyDown) {
    auto handler = onKeyDown;
    if (guardedOr(false, [&] { return handler(event); })) return true;
  }
  const auto usable = [](QAbstractButton* b) { return b && b->isEnabled() && b->isVisible(); };
  // Dropping the keypad flag lets the Enter key of the number pad count as a plain Enter.
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  // Multi-line editors keep Enter for a new line instead of pressing the default button.
  if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
      usable(defaultButton_) && !qobject_cast<QTextEdit*>(receiver) &&
      !qobject_cast<QPlainTextEdit*>(receiver)) {
    defaultButton_->click();
    return true;
  }
  if (event.key() == Qt::Key_Escape && mods == Qt::NoModifier && usable(cancelButton_)) {
    cancelButton_->click();
    return true;
  }
  return false;
}

bool Form::previewWheel(QWidget* receiver, QWheelEvent& event) {
  if (!onMouseWheel) return false;
  WheelInfo info;
  info.globalPos = event.globalPosition().toPoint();
  info.delta = event.angleDelta().y();
  info.widgetAtPointer = receiver;
  QWidget* child = childAt(mapFromGlobal(info.globalPos));
  while (child && child->parentWidget() != this) child = child->parentWidget();
  // The loop above climbs from the deepest child under the pointer to a direct child of the form;
  // this is null over the form's own area.
  info.childAtPointer = child;
  auto handler = onMouseWheel;
  const bool handled = guardedOr(false, [&] { return handler(info); });
  if (handled) event.accept();
  return handled;
}

// ---- Life cycle and modal showing -------------------------------------------

void Form::setVisible(bool visible) {
  // Only a change from hidden to visible centres or fits; calling this on an already visible form
  // does neither.
  const bool showing = visible && !isVisible();
  if (showing && centreOnShow_) centreOnOwner();
  const bool fit = showing && fitOnShow_;
  if (fit) {
    fitOnShow_ = false;
    create();  // the platform window: some platforms know its frame before it is shown
    fitToScreen();
  }
  QWidget::setVisible(visible);
  // Refits once the window manager stops moving the new window; noteGeometryChange restarts the
  // timer while changes keep coming.
  if (fit) fitSettleTimer_.start();
}

void Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous shows, such as a restore by the window system, do not run onShow.
  if (!event->spontaneous() && onShow) guarded(onShow);
}

void Form::closeEvent(QCloseEvent* event) {
  // A modal show already ending (its result set) is not asked again.
  const bool ending = loop_ && closing_;
  if (onCloseQuery && !endingUnattended && !ending) {
    auto query = onCloseQuery;
    if (!guardedOr(false, [&] { return query(); })) {
      event->ignore();
      return;
    }
  }
  if (loop_) {
    // A close during a modal show with no result set ends the show as cancelled; endModal then
    // runs onClose.
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    endModal(modalResult_);
    event->accept();
    return;
  }
  if (onClose) guarded(onClose);
  event->accept();
}

void Form::setUnattended(bool unattended) { endingUnattended = unattended; }

QString Form::logText() const { return windowTitle(); }

int Form::showModal() {
  if (loop_) throw std::logic_error("Form::showModal: the form is already shown modally");
  modalResult_ = mrNone;
  closing_ = false;
  // During an unattended end the form is never shown, and the call returns cancel at once.
  if (endingUnattended) {
    qWarning("Not shown, the program is ending: %s", qUtf8Printable(logText()));
    return mrCancel;
  }
  setWindowModality(Qt::ApplicationModal);
  show();
  // The offscreen platform of the tests has no window stacking to change.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    raise();
    activateWindow();
  }

  QEventLoop loop;
  loop_ = &loop;
  QPointer<Form> self(this);
  // A registered modal host gets the form once the loop is running, unless the show has already
  // ended by then.
  if (ModalHost::Handler host = ModalHost::current()) {
    QTimer::singleShot(0, this, [this, host] {
      if (loop_ && !closing_) guarded([&] { host(*this); });
    });
  }
  // A result set during show(), for example from onShow, is only stored because loop_ is still
  // null, and it skips the loop.
  if (modalResult_ == mrNone) loop.exec(QEventLoop::DialogExec);
  // If the form was deleted while the loop ran, no member may be touched; the destructor has
  // already exited the loop.
  if (!self) return mrCancel;  // destroyed while shown
  loop_ = nullptr;
  hide();
  setWindowModality(Qt::NonModal);
  return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void Form::setModalResult(int result) {
  modalResult_ = result;
  if (result != mrNone && loop_) endModal(result);
}

void Form::endModal(int result) {
  modalResult_ = result;
  // closing_ makes onClose run once per modal show, even when endModal is reached twice, via
  // setModalResult and then closeEvent.
  if (!closing_) {
    closing_ = true;
    if (onClose) guarded(onClose);
  }
  if (loop_) loop_->exit(result);
}

// ---- Geometry ---------------------------------------------------------------

void Form::setBounds(const QRect& bounds) {
  fitOnShow_ = false;
  fitSettleTimer_.stop();
  move(bounds.topLeft());
  resize(bounds.size());
}

QRect Form::bounds() const { return QRect(pos(), size()); }

void Form::setBoundsOnScreen(const QRect& bounds) {
  setBounds(bounds);
  // Set after setBounds clears it, so the next show fits exactly these bounds to the screens.
  fitOnShow_ = true;
}

void Form::fitToScreen() {
  // A minimised, maximised or full-screen window is placed by the window system and left alone.
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  QList<QRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas << primary->availableGeometry();
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != primary) areas << screen->availableGeometry();
  const QWindow* handle = windowHandle();
  const QMargins frame = handle ? handle->frameMargins() : QMargins();
  const QRect fitted = fitToScreens(bounds(), frame, areas);
  if (fitted == bounds()) return;
  move(fitted.topLeft());
  resize(fitted.size());
}

void Form::centreOnOwner() {
  QWidget* ownerWindow = owner_ ? owner_->window() : nullptr;
  const QScreen* scr = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
  const QRect screenArea = scr ? scr->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect area = ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameGeometry() : screenArea;
  const QSize size = frameGeometry().size();
  QPoint topLeft = area.center() - QPoint(size.width() / 2, size.height() / 2);
  // Keep the whole form on the screen where possible.
  topLeft.setX(std::max(screenArea.left(), std::min(topLeft.x(), screenArea.right() + 1 - size.width())));
  // For example, on a screen 768 high with a form 300 high, a centred y of 600 becomes min(600,
  // 768-300)=468, and a negative y becomes the screen's top.
  topLeft.setY(std::max(screenArea.top(), std::min(topLeft.y(), screenArea.bottom() + 1 - size.height())));
  move(topLeft);
}

int Form::windowStateValue() const {
  // Minimised gives 1 and wins when maximised is also set; maximised or full screen gives 2;
  // otherwise 0.
  if (isMinimized()) return 1;
  if (isMaximized() || isFullScreen()) return 2;
  return 0;
}

void Form::noteGeometryChange() {
  // The window manager is still placing the window.
  if (fitSettleTimer_.isActive()) fitSettleTimer_.start();
  // Changes made while hidden, or right after a maximise or restore, do not start the end-of-move
  // timer.
  if (!isVisible() || stateSettleTimer_.isActive()) return;
  sizeMoveTimer_.start();
}

void Form::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  noteGeometryChange();
}

void Form::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  noteGeometryChange();
}

void Form::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const Qt::WindowStates relevant = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
  // Only a change among minimised, maximised and full screen counts; activation and other flags
  // are ignored.
  if ((change->oldState() & relevant) == (windowState() & relevant)) return;
  // The resize that follows a maximize or restore belongs to that command.
  sizeMoveTimer_.stop();
  stateSettleTimer_.start();
  if (onWindowStateCommand) {
    auto handler = onWindowStateCommand;
    const int state = windowStateValue();
    guarded([&] { handler(state); });
  }
}

}  // namespace ui::platform
