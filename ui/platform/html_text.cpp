/*
 * Turns a line-based, HTML-like markup into QTextDocument rich text and shows it in a widget that
 * paints the document itself, with an optional vertical scroll bar. toRichText translates a small
 * set of tags (font, a, basic formatting), drops any other tag and collects the title attribute of
 * each link by its href for tooltips. Every change of the lines, the colours or the font calls
 * rebuild(), which regenerates the whole document, then relayout(), which sets the text width,
 * shows or hides the bar and clamps the scroll offset. Mouse handlers map widget points into
 * document coordinates through offset_ and report anchor clicks and right-clicks through guarded
 * handlers.
 */
#include "ui/platform/html_text.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolTip>
#include <QWheelEvent>

#include "ui/platform/exception_guard.h"

namespace ui::platform {
namespace {

// Escapes the characters that would end or break a double-quoted attribute value; for example a"b
// becomes a&quot;b.
QString escapeAttribute(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (QChar c : value) {
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      default: out += c;
    }
  }
  return out;
}

// Colour names of the Windows palette used in the program's texts.
QString colourValue(const QString& value) {
  // Looked up by the trimmed, lower-cased value, so "clRed" and " CLRED " both match.
  static const std::map<QString, QString> names = {
      {"clblack", "#000000"},  {"clmaroon", "#800000"}, {"clgreen", "#008000"},
      {"clolive", "#808000"},  {"clnavy", "#000080"},   {"clpurple", "#800080"},
      {"clteal", "#008080"},   {"clgray", "#808080"},   {"clgrey", "#808080"},
      {"clsilver", "#C0C0C0"}, {"clred", "#FF0000"},    {"cllime", "#00FF00"},
      {"clyellow", "#FFFF00"}, {"clblue", "#0000FF"},   {"clfuchsia", "#FF00FF"},
      {"claqua", "#00FFFF"},   {"clwhite", "#FFFFFF"},  {"clskyblue", "#A6CAF0"},
      {"clmoneygreen", "#C0DCC0"}, {"clcream", "#FFFBF0"}, {"clmedgray", "#A0A0A4"}};
  const QString v = value.trimmed();
  auto it = names.find(v.toLower());
  if (it != names.end()) return it->second;
  // Any other name Qt knows (such as "red" or "#ff0000") is normalised to #rrggbb; an unknown
  // value gives an empty string, and the caller then drops that attribute.
  if (QColor::isValidColorName(v)) return QColor::fromString(v).name();
  return {};
}

struct Tag {
  QString name;  // lower case
  bool closing = false;
  std::map<QString, QString> attributes;  // names lower case
};

// Splits a tag body into name, closing flag and attributes; for example `font color="clRed"
// size=12` gives the name font with color=clRed and size=12.
Tag parseTag(const QString& body) {
  Tag tag;
  QString s = body.trimmed();
  if (s.startsWith(QLatin1Char('/'))) {
    tag.closing = true;
    s = s.mid(1).trimmed();
  }
  // A trailing slash of a self-closing tag is dropped, so "br/" is read as "br".
  if (s.endsWith(QLatin1Char('/'))) s.chop(1);
  int i = 0;
  const int n = int(s.size());
  while (i < n && !s[i].isSpace()) ++i;
  tag.name = s.left(i).toLower();
  while (i < n) {
    while (i < n && s[i].isSpace()) ++i;
    const int nameStart = i;
    while (i < n && !s[i].isSpace() && s[i] != QLatin1Char('=')) ++i;
    const QString name = s.mid(nameStart, i - nameStart).toLower();
    while (i < n && s[i].isSpace()) ++i;
    QString value;
    if (i < n && s[i] == QLatin1Char('=')) {
      ++i;
      while (i < n && s[i].isSpace()) ++i;
      // A quoted value may hold blanks; when the closing quote is missing, the value runs to the
      // end of the tag.
      if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\''))) {
        const QChar quote = s[i++];
        const int start = i;
        while (i < n && s[i] != quote) ++i;
        value = s.mid(start, i - start);
        if (i < n) ++i;
      } else {
        const int start = i;
        while (i < n && !s[i].isSpace()) ++i;
        value = s.mid(start, i - start);
      }
    }
    // An attribute without "=" is stored with an empty value; a repeated attribute keeps its last
    // value.
    if (!name.isEmpty()) tag.attributes[name] = value;
  }
  return tag;
}

QString translateTag(const Tag& tag, std::map<QString, QString>* titles) {
  static const QStringList passThrough = {"b", "i", "u", "s", "strike", "sub", "sup", "ul",
                                          "ol", "li", "p", "center", "strong", "em"};
  if (tag.name == QLatin1String("br")) return QStringLiteral("<br/>");
  // A closing hr gives nothing, as the opening tag already emitted a complete element.
  if (tag.name == QLatin1String("hr")) return tag.closing ? QString() : QStringLiteral("<hr/>");
  if (passThrough.contains(tag.name)) {
    return QLatin1Char('<') + (tag.closing ? QLatin1String("/") : QLatin1String("")) + tag.name +
           QLatin1Char('>');
  }
  if (tag.name == QLatin1String("font")) {
    if (tag.closing) return QStringLiteral("</span>");
    QStringList style;
    for (const auto& [name, value] : tag.attributes) {
      if (name == QLatin1String("color")) {
        const QString c = colourValue(value);
        if (!c.isEmpty()) style << QStringLiteral("color:%1").arg(c);
      } else if (name == QLatin1String("bgcolor")) {
        const QString c = colourValue(value);
        if (!c.isEmpty()) style << QStringLiteral("background-color:%1").arg(c);
      } else if (name == QLatin1String("size")) {
        bool ok = false;
        const int points = value.trimmed().toInt(&ok);
        // Sizes outside 1 to 400 points, or not whole numbers, are ignored.
        if (ok && points > 0 && points <= 400) style << QStringLiteral("font-size:%1pt").arg(points);
      } else if (name == QLatin1String("face")) {
        QString face = value.trimmed();
        // Quotes and semicolons are removed so that the face cannot end the single-quoted
        // font-family value or add a further style property.
        face.remove(QLatin1Char('\'')).remove(QLatin1Char(';'));
        if (!face.isEmpty()) style << QStringLiteral("font-family:'%1'").arg(escapeAttribute(face));
      }
    }
    // A font tag is always opened as a span, even without usable attributes, so that its closing
    // tag has a span to close.
    if (style.isEmpty()) return QStringLiteral("<span>");
    return QStringLiteral("<span style=\"%1\">").arg(style.join(QLatin1Char(';')));
  }
  if (tag.name == QLatin1String("a")) {
    if (tag.closing) return QStringLiteral("</a>");
    auto href = tag.attributes.find(QStringLiteral("href"));
    const QString target = href == tag.attributes.end() ? QString() : href->second;
    auto title = tag.attributes.find(QStringLiteral("title"));
    if (titles && title != tag.attributes.end() && !title->second.isEmpty()) {
      (*titles)[target] = title->second;
    }
    return QStringLiteral("<a href=\"%1\">").arg(escapeAttribute(target));
  }
  // Any other tag is dropped, but the text between its opening and closing tags stays.
  return {};
}

}  // namespace

QString HtmlText::toRichText(const QString& html, std::map<QString, QString>* titles) {
  QString out;
  out.reserve(html.size() + 64);
  const int n = int(html.size());
  int i = 0;
  while (i < n) {
    const QChar c = html[i];
    if (c == QLatin1Char('<')) {
      // A "<" with no ">" after it is escaped and scanning goes on with the next character.
      const int end = int(html.indexOf(QLatin1Char('>'), i + 1));
      if (end < 0) {
        out += QLatin1String("&lt;");
        ++i;
        continue;
      }
      const QString body = html.mid(i + 1, end - i - 1);
      // A "<" that does not open a tag ("a < b") is plain text.
      if (body.isEmpty() || body[0].isSpace()) {
        out += QLatin1String("&lt;");
        ++i;
        continue;
      }
      out += translateTag(parseTag(body), titles);
      i = end + 1;
    } else if (c == QLatin1Char('>')) {
      out += QLatin1String("&gt;");
      ++i;
    } else if (c == QLatin1Char(' ') && i > 0 && html[i - 1] == QLatin1Char(' ')) {
      // Blanks in a row are kept, as the texts use them to line up values.
      out += QLatin1String("&nbsp;");
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

HtmlText::HtmlText(QWidget* parent) : QWidget(parent) {
  // Mouse tracking makes mouseMoveEvent run without a pressed button, so the pointer can change
  // shape over links.
  setMouseTracking(true);
  document_.setDocumentMargin(2);
  document_.setUndoRedoEnabled(false);
  rebuild();
}

HtmlText::~HtmlText() = default;

void HtmlText::setLines(const QStringList& lines) {
  lines_ = lines;
  rebuild();
}

void HtmlText::addLine(const QString& line) {
  lines_.append(line);
  rebuild();
}

void HtmlText::setLine(int index, const QString& line) {
  // Out-of-range indexes are ignored without an error, here and in removeLine.
  if (index < 0 || index >= lineCount()) return;
  lines_[index] = line;
  rebuild();
}

void HtmlText::removeLine(int index) {
  if (index < 0 || index >= lineCount()) return;
  lines_.removeAt(index);
  rebuild();
}

void HtmlText::clear() {
  lines_.clear();
  // The offset is reset so that a later text does not open part-way down.
  offset_ = 0;
  rebuild();
}

void HtmlText::setLinkColor(const QColor& color) {
  linkColor_ = color;
  rebuild();
}

void HtmlText::setTextColor(const QColor& color) {
  textColor_ = color;
  rebuild();
}

void HtmlText::setAutoScroll(bool on) {
  autoScroll_ = on;
  // The bar is created once, on the first enable, and stays hidden until relayout finds the
  // content taller than the widget.
  if (on && !bar_) {
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->hide();
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
      // The check stops setScrollOffset, which sets the bar's value, from being entered again for
      // a value it already holds.
      if (value != offset_) setScrollOffset(value);
    });
  }
  relayout();
}

void HtmlText::rebuild() {
  // Titles are cleared first so that links which no longer exist keep no tooltip.
  titles_.clear();
  document_.setDefaultFont(font());
  document_.setDefaultStyleSheet(
      QStringLiteral("a { color: %1; } body { color: %2; }").arg(linkColor_.name(), textColor_.name()));
  document_.setHtml(QStringLiteral("<body>") + toRichText(text(), &titles_) +
                    QStringLiteral("</body>"));
  relayout();
}

int HtmlText::textWidth() const {
  const int barWidth = (bar_ && bar_->isVisible()) ? bar_->sizeHint().width() : 0;
  return std::max(1, width() - barWidth);
}

void HtmlText::relayout() {
  // The width is first set to the full widget width to see whether the content is taller than the
  // widget; only then is it narrowed by the bar's width, so the bar decision is based on the
  // unnarrowed layout.
  document_.setTextWidth(std::max(1, width()));
  if (autoScroll_ && bar_) {
    const bool needsBar = int(std::ceil(document_.size().height())) > height();
    const int barWidth = bar_->sizeHint().width();
    bar_->setVisible(needsBar);
    if (needsBar) {
      bar_->setGeometry(width() - barWidth, 0, barWidth, height());
      document_.setTextWidth(textWidth());
    }
  }
  // Re-clamps the offset, as the content may have become shorter than the old offset allows.
  setScrollOffset(offset_);
  update();
}

int HtmlText::contentHeight() const { return int(std::ceil(document_.size().height())); }

int HtmlText::maxScrollOffset() const { return std::max(0, contentHeight() - viewHeight()); }

void HtmlText::setScrollOffset(int offset) {
  // Clamped to 0..maxScrollOffset; for example, 500 pixels of content in a 200-pixel view allow
  // offsets 0 to 300 (given viewHeight() returns 200).
  const int clamped = std::clamp(offset, 0, maxScrollOffset());
  const bool changed = clamped != offset_;
  offset_ = clamped;
  if (bar_) {
    // Blocks the bar's valueChanged while its range and value are synced, so this update does not
    // loop back through the connected lambda.
    const QSignalBlocker block(bar_);
    bar_->setRange(0, maxScrollOffset());
    bar_->setPageStep(std::max(1, viewHeight()));
    bar_->setSingleStep(wheelStep_);
    bar_->setValue(offset_);
  }
  if (changed) update();
}

QPointF HtmlText::toDocument(const QPoint& pos) const { return QPointF(pos.x(), pos.y() + offset_); }

// Finds the first occurrence of the text and returns the bounding box, in widget coordinates, of
// each laid-out line part it covers; a match that wraps over two lines gives one rectangle
// enclosing both parts, and no match gives an empty rectangle.
QRect HtmlText::textRect(const QString& plainText) const {
  if (plainText.isEmpty()) return {};
  const QTextCursor found = document_.find(plainText);
  if (found.isNull()) return {};
  const int from = found.selectionStart(), to = found.selectionEnd();
  QRectF area;
  for (QTextBlock block = document_.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
    const QTextLayout* layout = block.layout();
    const QPointF origin = document_.documentLayout()->blockBoundingRect(block).topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const int start = block.position() + line.textStart(), end = start + line.textLength();
      if (end <= from || start >= to) continue;
      const qreal x1 = line.cursorToX(std::max(from, start) - block.position());
      const qreal x2 = line.cursorToX(std::min(to, end) - block.position());
      area |= QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height());
    }
  }
  return area.toAlignedRect().translated(0, -offset_);
}

QString HtmlText::anchorAt(const QPoint& pos) const {
  // Points in the scroll bar column count as no link.
  if (pos.x() >= textWidth()) return {};
  return document_.documentLayout()->anchorAt(toDocument(pos));
}

std::optional<QPoint> HtmlText::anchorPoint(const QString& href) const {
  if (href.isEmpty()) return std::nullopt;
  const QRect area = textArea();
  // Samples every second pixel and returns the first point whose anchor matches, so links smaller
  // than two pixels can be missed.
  for (int y = area.top(); y <= area.bottom(); y += 2)
    for (int x = area.left(); x <= area.right(); x += 2)
      if (anchorAt(QPoint(x, y)) == href) return QPoint(x, y);
  return std::nullopt;
}

void HtmlText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The clip leaves out the bar column, and the translation and context.clip both follow the
  // scroll offset, so only the visible slice of the document is drawn.
  p.setClipRect(QRect(0, 0, textWidth(), height()));
  p.translate(0, -offset_);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  context.palette.setColor(QPalette::Text, textColor_);
  context.palette.setColor(QPalette::Link, linkColor_);
  context.clip = QRectF(0, offset_, textWidth(), height());
  document_.documentLayout()->draw(&p, context);
}

void HtmlText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void HtmlText::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) rebuild();
}

bool HtmlText::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString href = anchorAt(help->pos());
    auto it = titles_.find(href);
    // The tooltip is shown only for a link that had a non-empty title; anywhere else any shown
    // tooltip is hidden, and the event is always taken.
    if (!href.isEmpty() && it != titles_.end()) QToolTip::showText(help->globalPos(), it->second, this);
    else QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

void HtmlText::mousePressEvent(QMouseEvent* event) {
  const QString href = anchorAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    pressedAnchor_ = href;
  } else if (event->button() == Qt::RightButton && !href.isEmpty() && onAnchorRightClick) {
    // The handler is copied first, so the call runs on that copy even if the handler replaces
    // onAnchorRightClick itself.
    auto handler = onAnchorRightClick;
    guarded([&] { handler(href); });
  }
  QWidget::mousePressEvent(event);
}

void HtmlText::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QString href = anchorAt(event->position().toPoint());
    const QString pressed = std::exchange(pressedAnchor_, QString());
    // A click counts only when the press and the release were on the same link; the press anchor
    // is cleared in every case, so a stale press cannot pair with a later release.
    if (!href.isEmpty() && href == pressed && onAnchorClick) {
      auto handler = onAnchorClick;
      guarded([&] { handler(href); });
      return;
    }
  }
  QWidget::mouseReleaseEvent(event);
}

void HtmlText::mouseMoveEvent(QMouseEvent* event) {
  const bool overAnchor = !anchorAt(event->position().toPoint()).isEmpty();
  setCursor(overAnchor ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

void HtmlText::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // When there is nothing to scroll the step is ignored, so Qt passes it on to the parents.
  if (delta == 0 || maxScrollOffset() == 0) {
    event->ignore();
    return;
  }
  // Each wheel event moves by one wheelStep_, whatever the size of its delta; a negative delta
  // scrolls toward the end of the text.
  setScrollOffset(offset_ + (delta < 0 ? wheelStep_ : -wheelStep_));
  event->accept();
}

}  // namespace ui::platform
