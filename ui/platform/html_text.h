// A static text of HTML lines with clickable anchors.
//
// The text is a list of lines in the small HTML dialect the program's texts
// are written in: <b> <i> <u> <s> <sub> <sup>, <font color size face
// bgcolor>, <br>, <p>, <hr>, <ul>/<ol>/<li>, <a href title> and character
// entities. Font sizes are points ("size=10" is 10 pt, not an HTML size step)
// and colours are "#RRGGBB", HTML names or the "cl" names of the Windows
// palette ("clRed"). Lines are joined by a line feed, which counts as a
// blank; breaks come from <br>. Blanks in a row are all kept. Unknown tags
// are dropped.
//
// The text scrolls by a vertical offset (wheel steps of 20 pixels by
// default); with auto scroll on, a scroll bar appears when the content is
// taller than the control.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QColor>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

class QScrollBar;

namespace ui::platform {

class HtmlText : public QWidget {
  Q_OBJECT

 public:
  explicit HtmlText(QWidget* parent = nullptr);
  ~HtmlText() override;

  // ---- Lines --------------------------------------------------------------
  const QStringList& lines() const { return lines_; }
  int lineCount() const { return int(lines_.size()); }
  void setLines(const QStringList& lines);
  void addLine(const QString& line);
  // Out-of-range indices are ignored.
  void setLine(int index, const QString& line);
  void removeLine(int index);
  void clear();
  // The lines joined by "\n".
  QString text() const { return lines_.join(QLatin1Char('\n')); }

  // ---- Look ---------------------------------------------------------------
  void setLinkColor(const QColor& color);
  QColor linkColor() const { return linkColor_; }
  void setTextColor(const QColor& color);
  void setAutoScroll(bool on);
  void setWheelStep(int pixels) { wheelStep_ = pixels; }

  // ---- Geometry and scrolling -------------------------------------------
  // Height of the laid-out text at the current width.
  int contentHeight() const;
  // Height of the visible text area.
  int viewHeight() const { return height(); }
  int scrollOffset() const { return offset_; }
  // Clamped to 0 .. maxScrollOffset().
  void setScrollOffset(int offset);
  int maxScrollOffset() const;

  // The part of the control that shows text (without the scroll bar).
  QRect textArea() const { return QRect(0, 0, textWidth(), height()); }
  // Where the first occurrence of a piece of the shown text lies, in the
  // control's coordinates at the current scroll offset (so it may lie
  // outside textArea()); the smallest rectangle around its laid-out lines.
  // Empty when the text does not hold it.
  QRect textRect(const QString& plainText) const;

  // The anchor (href) at a point of the control; empty when none.
  QString anchorAt(const QPoint& pos) const;
  // Where the anchor `href` is shown: the first point, row by row on a grid
  // of 2 pixels, of the text area at which anchorAt gives it; nullopt when
  // the text area shows none of it (also when it is scrolled out of sight).
  std::optional<QPoint> anchorPoint(const QString& href) const;

  // A left click on an anchor (press and release on the same anchor), and a
  // right button press on one.
  std::function<void(const QString& href)> onAnchorClick;
  std::function<void(const QString& href)> onAnchorRightClick;

  // The Qt rich text for a text of the program's HTML dialect; `titles`
  // receives the title attribute of each anchor by href.
  static QString toRichText(const QString& html, std::map<QString, QString>* titles = nullptr);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  void relayout();
  int textWidth() const;
  QPointF toDocument(const QPoint& pos) const;

  QStringList lines_;
  QTextDocument document_;
  std::map<QString, QString> titles_;
  QColor linkColor_{0x80, 0x80, 0x80};
  QColor textColor_{Qt::black};
  int offset_ = 0;
  int wheelStep_ = 20;
  bool autoScroll_ = false;
  QScrollBar* bar_ = nullptr;
  QString pressedAnchor_;
};

}  // namespace ui::platform
