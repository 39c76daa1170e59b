// A push button drawn by the program: a rounded gradient face with a
// centred caption, lighter under the pointer and darker while pressed.
// A button with a modal result ends the modal show of its form with it.
// Space, Enter and Return press a focused button.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QColor>

namespace ui::platform {

class SmoothButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SmoothButton(const QString& caption = {}, QWidget* parent = nullptr);

  void setColor(const QColor& color);
  QColor color() const { return color_; }
  void setCaptionColor(const QColor& color);
  QColor captionColor() const { return captionColor_; }
  // Corner radius of the face (4 by default).
  void setRounding(int radius);
  // A soft shadow below and right of the face.
  void setShadow(bool on);
  // A status badge at the top right corner: a small rounded label; an
  // empty text shows none.
  void setBadge(const QString& text, const QColor& fill = QColor(0xE0, 0xE0, 0xE0),
                const QColor& textColor = Qt::black);
  QString badge() const { return badge_; }

  // Non-zero: clicking sets this as the modal result of the button's form.
  void setModalResult(int result) { modalResult_ = result; }
  int modalResult() const { return modalResult_; }

  // Runs on a click before the modal result is applied.
  std::function<void()> onClick;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QColor color_{0xE8, 0xE8, 0xE8};
  QColor captionColor_{Qt::black};
  int modalResult_ = 0;
  bool hot_ = false;
  int rounding_ = 4;
  bool shadow_ = false;
  QString badge_;
  QColor badgeFill_;
  QColor badgeText_;
};

}  // namespace ui::platform
