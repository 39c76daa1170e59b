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
};

}  // namespace ui::platform
