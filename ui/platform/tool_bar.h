// A tool bar drawn by the program: a row of buttons, each bound to an
// action, on a background in one colour or a gradient. A button shows the
// picture of its action's image index from the tool bar's image lists
// (normal, hot, disabled; a missing disabled list greys the normal picture)
// and, when captions are on, the action's caption. A checked action shows
// its button in the "chosen" colours.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "ui/platform/action.h"
#include "ui/platform/image_list.h"

namespace ui::platform {

struct ToolBarStyler {
  QColor color{Qt::white};  // background; gradient to colorTo when valid
  QColor colorTo;
  QColor hotColor{0xFF, 0xF4, 0xD8};
  QColor hotColorTo{0xFF, 0xD8, 0x8C};
  QColor downColor{0xF8, 0xC8, 0x78};
  QColor downColorTo{0xF0, 0xA8, 0x48};
  QColor checkedColor{Qt::white};
  QColor checkedColorTo{0xDA, 0xEA, 0xFD};
  QColor buttonBorderColor;  // invalid: no border around hot or chosen buttons
  QColor borderColor;        // invalid: no border around the bar
  QColor captionColor{Qt::black};
  QImage picture;  // when not null: drawn stretched over the background
};

class ToolBar;

class ToolButton : public QAbstractButton {
  Q_OBJECT

 public:
  ToolButton(Action* action, ToolBar* bar);
  Action* action() const { return action_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void sync();
  QPixmap currentPicture() const;

  QPointer<Action> action_;
  ToolBar* bar_;
  bool hot_ = false;
};

class ToolBar : public QWidget {
  Q_OBJECT

 public:
  explicit ToolBar(QWidget* parent = nullptr);

  void setStyler(const ToolBarStyler& styler);
  const ToolBarStyler& styler() const { return styler_; }

  // The lists are borrowed and must outlive the tool bar.
  void setImages(const ImageList* normal, const ImageList* hot = nullptr,
                 const ImageList* disabled = nullptr);
  const ImageList* images() const { return images_; }
  const ImageList* hotImages() const { return hotImages_; }
  const ImageList* disabledImages() const { return disabledImages_; }

  ToolButton* addAction(Action* action);
  void addSeparator();
  QList<ToolButton*> buttons() const;
  ToolButton* buttonFor(const Action* action) const;

  void setShowCaptions(bool on);
  bool showCaptions() const { return showCaptions_; }
  // The least size of a button; buttons with captions grow to fit.
  void setButtonSize(QSize size);
  QSize buttonSize() const { return buttonSize_; }
  // With auto size on, the bar is as wide as its buttons.
  void setAutoSize(bool on);
  // Buttons that repeat their action every 10 ms while held down.
  void setAutoRepeat(bool on);

  // Lays the buttons out again (after their actions changed).
  void arrangeButtons();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ToolBarStyler styler_;
  const ImageList* images_ = nullptr;
  const ImageList* hotImages_ = nullptr;
  const ImageList* disabledImages_ = nullptr;
  QList<QWidget*> items_;  // buttons and separators in order
  bool showCaptions_ = true;
  bool autoSize_ = false;
  bool autoRepeat_ = false;
  QSize buttonSize_{23, 22};
};

}  // namespace ui::platform
