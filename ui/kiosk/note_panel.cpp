/*
 * Shows a floating note frame: a caption with a title and a close button above a text editor
 * handed in by the caller. Dragging the caption moves the frame, and dragging its border strip
 * resizes it, down to 120 by 80 pixels. The close button only calls onClose. Press, move and
 * release, on the frame or through the caption's event filter, share dragging_, the press point
 * and the geometry at the press, so each move is measured from the press instead of being added
 * up. The editor stays a child of the frame until releaseEditor hands it to another parent.
 */
#include "ui/kiosk/note_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kiosk/kiosk_icons.h"

namespace ui {

namespace {
constexpr int kCaptionHeight = 22;
constexpr int kMinWidth = 120;
constexpr int kMinHeight = 80;
}  // namespace

NotePanel::NotePanel(QPlainTextEdit* editor, QWidget* parent) : QFrame(parent), editor_(editor) {
  setObjectName(QStringLiteral("panelNotiz"));
  setAutoFillBackground(true);
  // The object-name selector keeps this background and border on the frame itself instead of on
  // every child widget.
  setStyleSheet(QStringLiteral("QFrame#panelNotiz { background: #90B9D7; border: 1px solid #5A7FA0; }"));
  // Moves arrive without a pressed button, so the cursor can change over the border.
  setMouseTracking(true);
  auto* layout = new QVBoxLayout(this);
  // The margins leave a strip that no child covers, where the frame gets the mouse to resize; the
  // top strip is small, matching edgeAt's 3 pixels.
  layout->setContentsMargins(kBorder, 2, kBorder, kBorder);
  layout->setSpacing(2);
  caption_ = new QWidget(this);
  caption_->setFixedHeight(kCaptionHeight);
  caption_->setCursor(Qt::SizeAllCursor);
  caption_->installEventFilter(this);
  auto* captionLayout = new QHBoxLayout(caption_);
  captionLayout->setContentsMargins(2, 0, 0, 0);
  title_ = new QLabel(QStringLiteral("Notiz"), caption_);
  title_->setStyleSheet(QStringLiteral("font-weight: bold; color: white;"));
  // Clicks on the title pass through to the caption and start a move.
  title_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  close_ = new QToolButton(caption_);
  close_->setIcon(kiosk_icons::icon(kiosk_icons::Icon::Close, 18));
  close_->setIconSize(QSize(18, 18));
  close_->setAutoRaise(true);
  close_->setCursor(Qt::ArrowCursor);
  close_->setToolTip(QStringLiteral("Schließen"));
  connect(close_, &QToolButton::clicked, this, [this] {
    if (onClose) onClose();
  });
  captionLayout->addWidget(title_, 1);
  captionLayout->addWidget(close_);
  layout->addWidget(caption_);
  editor_->setParent(this);
  editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: 1px solid #5A7FA0; }"));
  layout->addWidget(editor_, 1);
  editor_->show();
}

NotePanel::~NotePanel() = default;

// Without this, the frame's destructor deletes the editor as its Qt child; a second call does
// nothing.
void NotePanel::releaseEditor(QWidget* parent) {
  if (!editor_) return;
  layout()->removeWidget(editor_);
  editor_->hide();
  editor_->setParent(parent);
  editor_ = nullptr;
}

// Bits combine at corners: a point within kBorder of the right side and above y 3 gives Right |
// Top.
int NotePanel::edgeAt(QPoint pos) const {
  int edge = None;
  if (pos.x() < kBorder) edge |= Left;
  if (pos.x() >= width() - kBorder) edge |= Right;
  if (pos.y() < 3) edge |= Top;
  if (pos.y() >= height() - kBorder) edge |= Bottom;
  return edge;
}

void NotePanel::updateCursor(QPoint pos) {
  const int edge = edgeAt(pos);
  // Corners are checked before single edges so they get a diagonal cursor.
  if ((edge & (Left | Top)) == (Left | Top) || (edge & (Right | Bottom)) == (Right | Bottom))
    setCursor(Qt::SizeFDiagCursor);
  else if ((edge & (Right | Top)) == (Right | Top) || (edge & (Left | Bottom)) == (Left | Bottom))
    setCursor(Qt::SizeBDiagCursor);
  else if (edge & (Left | Right))
    setCursor(Qt::SizeHorCursor);
  else if (edge & (Top | Bottom))
    setCursor(Qt::SizeVerCursor);
  else
    unsetCursor();
}

void NotePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A press away from the border gives None, so the moves that follow only update the cursor.
  dragging_ = edgeAt(event->position().toPoint());
  pressGlobal_ = event->globalPosition().toPoint();
  pressGeometry_ = geometry();
}

void NotePanel::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    updateCursor(event->position().toPoint());
    return;
  }
  const QPoint d = event->globalPosition().toPoint() - pressGlobal_;
  QRect g = pressGeometry_;
  if (dragging_ & Move) {
    g.translate(d);
  } else {
    // Each side stops kMinWidth or kMinHeight from the opposite one: left 100, right 300 and d.x
    // 150 give min(250, 180) = 180.
    if (dragging_ & Left) g.setLeft(std::min(g.left() + d.x(), g.right() - kMinWidth));
    if (dragging_ & Right) g.setRight(std::max(g.right() + d.x(), g.left() + kMinWidth));
    if (dragging_ & Top) g.setTop(std::min(g.top() + d.y(), g.bottom() - kMinHeight));
    if (dragging_ & Bottom) g.setBottom(std::max(g.bottom() + d.y(), g.top() + kMinHeight));
  }
  setGeometry(g);
}

void NotePanel::mouseReleaseEvent(QMouseEvent*) { dragging_ = None; }

bool NotePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == caption_) {
    const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (mouse()->button() == Qt::LeftButton) {
          dragging_ = Move;
          pressGlobal_ = mouse()->globalPosition().toPoint();
          pressGeometry_ = geometry();
          raise();
        }
        // Caption presses are consumed whatever the button; raise puts the frame above its
        // siblings.
        return true;
      case QEvent::MouseMove:
        if (dragging_ & Move) setGeometry(pressGeometry_.translated(mouse()->globalPosition().toPoint() - pressGlobal_));
        return true;
      case QEvent::MouseButtonRelease:
        dragging_ = None;
        return true;
      default:
        break;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace ui
