// A panel: a rectangle in one colour or a gradient, optionally with rounded
// corners, a border, a soft shadow to the lower right, a caption and a
// picture. Children may be docked to its edges (align.h).
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

namespace ui::platform {

class Panel : public QWidget {
  Q_OBJECT

 public:
  explicit Panel(QWidget* parent = nullptr);

  // Fill: `color` alone, or a gradient from `color` to `colorTo`.
  void setColor(const QColor& color);
  void setColorTo(const QColor& colorTo);  // invalid: no gradient
  void setGradientDirection(Qt::Orientation direction);  // Vertical: top to bottom
  QColor color() const { return color_; }
  QColor colorTo() const { return colorTo_; }

  void setCornerRadius(int radius);
  void setBorderColor(const QColor& color);  // invalid: no border
  void setShadowSize(int size);              // 0: no shadow
  int shadowSize() const { return shadow_; }

  // The panel's body: its rectangle without the shadow.
  QRect bodyRect() const;

  void setCaption(const QString& caption);
  QString caption() const { return caption_; }
  void setCaptionColor(const QColor& color);
  void setCaptionAlignment(Qt::Alignment alignment);

  // A picture drawn inside the body at the given alignment; a null picture
  // draws nothing.
  void setPicture(const QPixmap& picture, Qt::Alignment alignment = Qt::AlignCenter);

  // Pressing the left button on the panel (not on a child) and dragging
  // moves the window: the caption bars of borderless forms use this.
  void setDragsWindow(bool on) { dragsWindow_ = on; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor color_{Qt::white};
  QColor colorTo_;
  Qt::Orientation direction_ = Qt::Vertical;
  int radius_ = 0;
  QColor borderColor_;
  int shadow_ = 0;
  QString caption_;
  QColor captionColor_{Qt::black};
  Qt::Alignment captionAlignment_ = Qt::AlignCenter;
  QPixmap picture_;
  Qt::Alignment pictureAlignment_ = Qt::AlignCenter;
  bool dragsWindow_ = false;
};

}  // namespace ui::platform
