#include "ui/platform/tool_bar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace ui::platform {
namespace {

constexpr int kSpacing = 2;
constexpr int kSeparatorWidth = 8;

class Separator : public QWidget {
 public:
  explicit Separator(QWidget* parent) : QWidget(parent) { setFixedWidth(kSeparatorWidth); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    const int x = width() / 2;
    p.drawLine(x, 3, x, height() - 4);
  }
};

void fillGradient(QPainter& p, const QRectF& r, const QColor& from, const QColor& to) {
  if (!from.isValid()) return;
  if (to.isValid()) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(r, g);
  } else {
    p.fillRect(r, from);
  }
}

}  // namespace

// ---- ToolButton -------------------------------------------------------------

ToolButton::ToolButton(Action* action, ToolBar* bar) : QAbstractButton(bar), action_(action), bar_(bar) {
  setFocusPolicy(Qt::NoFocus);
  connect(action, &QAction::changed, this, [this] {
    sync();
    bar_->arrangeButtons();
  });
  connect(action, &QObject::destroyed, this, [this] {
    hide();
    deleteLater();
  });
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) action_->execute();
  });
  sync();
}

void ToolButton::sync() {
  if (!action_) return;
  setEnabled(action_->isEnabled());
  setVisible(action_->isVisible());
  setToolTip(action_->toolTip());
  setText(action_->text());
  update();
}

QPixmap ToolButton::currentPicture() const {
  if (!action_) return {};
  const int index = action_->imageIndex();
  if (!isEnabled()) {
    if (bar_->disabledImages()) return bar_->disabledImages()->pixmap(index);
    return bar_->images() ? bar_->images()->disabledPixmap(index) : QPixmap();
  }
  if ((hot_ || isDown()) && bar_->hotImages()) {
    QPixmap hot = bar_->hotImages()->pixmap(index);
    if (!hot.isNull()) return hot;
  }
  return bar_->images() ? bar_->images()->pixmap(index) : QPixmap();
}

QSize ToolButton::sizeHint() const {
  QSize size = bar_->buttonSize();
  const QPixmap picture = currentPicture();
  int width = picture.isNull() ? 0 : picture.width() + 8;
  if (bar_->showCaptions() && !text().isEmpty()) {
    QString caption = text();
    caption.remove(QLatin1Char('&'));
    width += QFontMetrics(font()).horizontalAdvance(caption) + (picture.isNull() ? 12 : 6);
  }
  size.setWidth(std::max(size.width(), width));
  return size;
}

void ToolButton::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ToolButton::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void ToolButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const ToolBarStyler& s = bar_->styler();
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool checked = action_ && action_->isChecked();
  bool framed = false;
  if (isEnabled() && isDown()) {
    fillGradient(p, face, s.downColor, s.downColorTo);
    framed = true;
  } else if (isEnabled() && hot_) {
    fillGradient(p, face, s.hotColor, s.hotColorTo);
    framed = true;
  } else if (checked) {
    fillGradient(p, face, s.checkedColor, s.checkedColorTo);
    framed = true;
  }
  if (framed && s.buttonBorderColor.isValid()) {
    p.setPen(s.buttonBorderColor);
    p.drawRect(face);
  }
  const QPixmap picture = currentPicture();
  int x = 4;
  const bool caption = bar_->showCaptions() && !text().isEmpty();
  if (!picture.isNull()) {
    const QSize ps = picture.deviceIndependentSize().toSize();
    const int px = caption ? x : (width() - ps.width()) / 2;
    p.drawPixmap(px, (height() - ps.height()) / 2, picture);
    x = px + ps.width() + 4;
  }
  if (caption) {
    p.setPen(isEnabled() ? s.captionColor : QColor(0xA0, 0xA0, 0xA0));
    const QRect textRect = picture.isNull() ? rect() : QRect(x, 0, width() - x - 2, height());
    p.drawText(textRect, (picture.isNull() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter) |
                             Qt::TextShowMnemonic | Qt::TextSingleLine,
               text());
  }
}

// ---- ToolBar ----------------------------------------------------------------

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) { resize(200, buttonSize_.height() + 4); }

void ToolBar::setStyler(const ToolBarStyler& styler) {
  styler_ = styler;
  update();
  for (ToolButton* b : buttons()) b->update();
}

void ToolBar::setImages(const ImageList* normal, const ImageList* hot, const ImageList* disabled) {
  images_ = normal;
  hotImages_ = hot;
  disabledImages_ = disabled;
  arrangeButtons();
}

void ToolBar::setAutoRepeat(bool on) {
  autoRepeat_ = on;
  for (ToolButton* button : buttons()) {
    button->setAutoRepeat(on);
    button->setAutoRepeatDelay(300);
    button->setAutoRepeatInterval(10);
  }
}

ToolButton* ToolBar::addAction(Action* action) {
  auto* button = new ToolButton(action, this);
  button->setAutoRepeat(autoRepeat_);
  button->setAutoRepeatDelay(300);
  button->setAutoRepeatInterval(10);
  items_.append(button);
  arrangeButtons();
  return button;
}

void ToolBar::addSeparator() {
  auto* separator = new Separator(this);
  separator->show();
  items_.append(separator);
  arrangeButtons();
}

QList<ToolButton*> ToolBar::buttons() const {
  QList<ToolButton*> out;
  for (QWidget* w : items_) {
    if (auto* b = qobject_cast<ToolButton*>(w)) out.append(b);
  }
  return out;
}

ToolButton* ToolBar::buttonFor(const Action* action) const {
  for (ToolButton* b : buttons()) {
    if (b->action() == action) return b;
  }
  return nullptr;
}

void ToolBar::setShowCaptions(bool on) {
  showCaptions_ = on;
  arrangeButtons();
}

void ToolBar::setButtonSize(QSize size) {
  buttonSize_ = size;
  arrangeButtons();
}

void ToolBar::setAutoSize(bool on) {
  autoSize_ = on;
  arrangeButtons();
}

void ToolBar::arrangeButtons() {
  items_.removeIf([](const QWidget* w) { return w == nullptr; });
  int x = kSpacing;
  const int h = std::max(1, height() - 4);
  for (QWidget* item : items_) {
    if (item->isHidden() && qobject_cast<ToolButton*>(item)) continue;
    const int w = qobject_cast<ToolButton*>(item) ? item->sizeHint().width() : kSeparatorWidth;
    const int bh = std::min(h, buttonSize_.height());
    item->setGeometry(x, (height() - bh) / 2, w, bh);
    x += w + kSpacing;
  }
  if (autoSize_ && width() != x) resize(x, height());
  update();
}

void ToolBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrangeButtons();
}

void ToolBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  fillGradient(p, rect(), styler_.color, styler_.colorTo);
  if (!styler_.picture.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), styler_.picture);
  }
  if (styler_.borderColor.isValid()) {
    p.setPen(styler_.borderColor);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

}  // namespace ui::platform
