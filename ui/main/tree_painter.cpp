#include "ui/main/tree_painter.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "catalog/user/tree_view_styler.h"

namespace ui::tree_painter {
namespace {

using catalog::TBorderSide;
using catalog::TFontStyle;
using catalog::TLehrwerkLayout;

// Radius of the rounded corners of the hierarchical boxes.
constexpr int kRadius = 8;

Qt::PenStyle penStyle(catalog::TPenStyle style) {
  switch (style) {
    case catalog::TPenStyle::psDash: return Qt::DashLine;
    case catalog::TPenStyle::psDot: return Qt::DotLine;
    case catalog::TPenStyle::psDashDot: return Qt::DashDotLine;
    case catalog::TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case catalog::TPenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

void applyStyles(QFont& font, catalog::TFontStyles styles) {
  font.setBold(styles.contains(TFontStyle::fsBold));
  font.setItalic(styles.contains(TFontStyle::fsItalic));
  font.setUnderline(styles.contains(TFontStyle::fsUnderline));
  font.setStrikeOut(styles.contains(TFontStyle::fsStrikeOut));
}

QFont styledFont(const TreeStyle& style, int level) {
  const catalog::TTreeViewStyler& s = *style.styler;
  QFont font(style.fontOverride.isEmpty() ? QString::fromStdString(s.getFontName(level)) : style.fontOverride);
  font.setPointSize(std::max(1, s.getFontSize(level)));
  return font;
}

// Layouts whose chapter captions the painter draws in the common way: all
// but the primary-school one. The Ebbensol and reserved values open in the
// first screen layout and are drawn as its titles are (an empty chapter
// tree would leave the teacher without chapters).
bool commonCaptionLayout(TLehrwerkLayout layout) { return layout != TLehrwerkLayout::llOderlinGrundschule; }

// A one-pixel line of a border side, from and to the given points.
void sideLine(QPainter& painter, const QColor& color, Qt::PenStyle style, QPoint from, QPoint to) {
  if (style == Qt::NoPen) return;
  QPen pen(color);
  pen.setStyle(style);
  pen.setWidth(0);
  painter.setPen(pen);
  painter.drawLine(from, to);
}

// Left, top, right, bottom of a rectangle with right and bottom outside it.
struct Box {
  int l, t, r, b;
};

Box boxOf(const QRect& rect) { return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}; }

// The four borders of a row in the level's colours (or the selected ones),
// clockwise from the top-left corner; a side below width 1 is skipped.
void drawBorders(QPainter& painter, const catalog::TTreeViewStyler& s, int level, const Box& x, bool selected,
                 int styleLevel) {
  const TBorderSide sides[] = {TBorderSide::bsTop, TBorderSide::bsRight, TBorderSide::bsBottom, TBorderSide::bsLeft};
  const QPoint corners[] = {{x.l, x.t}, {x.r - 1, x.t}, {x.r - 1, x.b - 1}, {x.l, x.b - 1}, {x.l, x.t}};
  for (int i = 0; i < 4; ++i) {
    const int width = selected ? s.getSelectedLevelBorderWidth(level, sides[i]) : s.getLevelBorderWidth(level, sides[i]);
    if (width < 1) continue;
    const catalog::TColor color =
        selected ? s.getSelectedLevelBorderColor(level, sides[i]) : s.getLevelBorderColor(level, sides[i]);
    sideLine(painter, themeColor(color), penStyle(s.getLevelBorderStyle(styleLevel, sides[i])), corners[i],
             corners[i + 1]);
  }
}

void roundRect(QPainter& painter, int l, int t, int r, int b) {
  if (r - l < 1 || b - t < 1) return;
  // A rounded rectangle as the graphics device draws it: right and bottom
  // exclusive, corners of an 8 x 8 ellipse.
  painter.drawRoundedRect(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1), kRadius / 2.0, kRadius / 2.0);
}

// The nested boxes of the hierarchical scheme.
void paintHierarchicalRow(QPainter& painter, const TreeStyle& style, const QRect& rowRect,
                          const catalog::TTreeNodeData& node, const RowContext& row) {
  const catalog::TTreeViewStyler& s = *style.styler;
  const int level = node.level;
  int last = -1;  // the deepest level boxed
  switch (node.heighlight) {
    case 1: last = level; break;
    case 2:
    case 3: last = level - 1 - (level == 2 && !row.parentMarked ? 1 : 0); break;
    case 6: last = level; break;
    case 7: last = row.expanded ? 0 : -1; break;
    default: return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  int l = rowRect.left(), r = rowRect.left() + rowRect.width();
  const int top = rowRect.top(), bottom = rowRect.top() + rowRect.height();
  for (int i = 0; i <= last; ++i) {
    l += s.getLevelShrinkLeft(i);
    r -= s.getLevelShrinkRight(i);
    if (r <= l) break;
    const QColor fill = themeColor(s.getLevelBgColor(i));
    QPen pen(themeColor(s.getLevelBottomBorderColor(i)));
    pen.setStyle(penStyle(s.getLevelBottomBorderStyle(i)));
    painter.setPen(pen);
    painter.setBrush(fill);
    int edgeTop = top, edgeBottom = bottom;
    bool edges = true;
    const auto filled = [&](int t, int b) {
      if (b > t) painter.fillRect(QRect(l, t, r - l, b - t), fill);
    };
    const bool own = i == level;
    if (node.heighlight == 1 && own && row.expanded) {
      roundRect(painter, l, top, r, bottom - kRadius);
      filled(top + kRadius, bottom);
      edgeTop = top + kRadius;
    } else if (node.heighlight == 1 && own) {
      roundRect(painter, l, top, r, bottom);
      edges = false;
    } else if (node.heighlight == 1 && i == level - 1 && row.lastSibling && !row.expanded) {
      roundRect(painter, l, top, r, bottom);
      filled(top, bottom - kRadius);
      edgeBottom = bottom - kRadius;
    } else if (node.heighlight == 3 && i == level - 1 && !row.expanded) {
      roundRect(painter, l, top + kRadius, r, bottom);
      filled(top, bottom - kRadius);
      edgeBottom = bottom - kRadius;
    } else if ((node.heighlight == 6 && own) || node.heighlight == 7) {
      roundRect(painter, l, top, r, bottom - kRadius);
      filled(top + kRadius, bottom);
      edgeTop = top + kRadius;
    } else {
      filled(top, bottom);
    }
    if (edges) {
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.drawLine(l, edgeTop, l, edgeBottom - 1);
      painter.drawLine(r - 1, edgeTop, r - 1, edgeBottom - 1);
      painter.setRenderHint(QPainter::Antialiasing, true);
    }
  }
  painter.restore();
}

void paintPlainRow(QPainter& painter, const TreeStyle& style, const QRect& rowRect, const QColor& treeColor,
                   const catalog::TTreeNodeData& node, const RowContext& row) {
  const catalog::TTreeViewStyler& s = *style.styler;
  Box x = boxOf(rowRect);
  if (row.columnCount > 1) x.l = rowRect.left() + row.firstColumnWidth + 2;
  if (x.r <= x.l) return;
  if (node.heighlight == 0) {
    painter.fillRect(QRect(x.l, x.t, x.r - x.l, x.b - x.t), treeColor);
    drawBorders(painter, s, node.level, x, false, 0);
    return;
  }
  const int w = style.fixedSelectionWidth;
  const int fillRight = w > 0 ? std::min(x.r, x.l + w - 1) : x.r;
  painter.fillRect(QRect(x.l, x.t, fillRight - x.l, x.b - x.t), themeColor(s.getLevelSelectedBgColor(0)));
  const int right = w > 0 ? x.l + w - 1 : x.r;
  const int level = node.level;
  const auto sideOn = [&](TBorderSide side) { return w > 0 || s.getSelectedLevelBorderWidth(level, side) >= 1; };
  const auto color = [&](TBorderSide side) { return themeColor(s.getSelectedLevelBorderColor(level, side)); };
  const auto styleOf = [&](TBorderSide side) { return penStyle(s.getLevelBorderStyle(0, side)); };
  if (!row.aboveInBlock) {
    if (sideOn(TBorderSide::bsTop))
      sideLine(painter, color(TBorderSide::bsTop), styleOf(TBorderSide::bsTop), {x.l, x.t}, {right - 1, x.t});
  } else {
    painter.setPen(color(TBorderSide::bsLeft));
    painter.drawPoint(x.l, x.t);
  }
  if (sideOn(TBorderSide::bsRight))
    sideLine(painter, color(TBorderSide::bsRight), styleOf(TBorderSide::bsRight), {right - 1, x.t}, {right - 1, x.b - 1});
  if (!row.belowInBlock) {
    if (sideOn(TBorderSide::bsBottom))
      sideLine(painter, color(TBorderSide::bsBottom), styleOf(TBorderSide::bsBottom), {right - 1, x.b - 1},
               {x.l, x.b - 1});
  } else {
    painter.setPen(color(TBorderSide::bsRight));
    painter.drawPoint(right, x.b - 1);
  }
  if (s.getSelectedLevelBorderWidth(level, TBorderSide::bsLeft) >= 1)
    sideLine(painter, color(TBorderSide::bsLeft), styleOf(TBorderSide::bsLeft), {x.l, x.b - 1}, {x.l, x.t});
}

}  // namespace

QStringList wrapCellText(const QFontMetrics& metrics, int width, const QString& text) {
  QStringList lines;
  QString rest = text;
  for (;;) {
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0) break;
    if (bar + 1 < rest.size() && rest[bar + 1] == QLatin1Char('|')) {
      // "||": one bar inside the line.
      const QString head = rest.left(bar + 1).trimmed();
      const QString after = rest.mid(bar + 2);
      const qsizetype next = after.indexOf(QLatin1Char('|'));
      if (next < 0) {
        lines << head + after;
        rest.clear();
        break;
      }
      lines << head + after.left(next);
      rest = after.mid(next + 1);
      continue;
    }
    lines << rest.left(bar).trimmed();
    rest = rest.mid(bar + 1);
  }
  if (!rest.isEmpty()) lines << rest;

  for (qsizetype i = 0; i < lines.size(); ++i) {
    while (metrics.horizontalAdvance(lines[i]) > width) {
      const qsizetype blank = lines[i].lastIndexOf(QLatin1Char(' '));
      if (blank < 0) break;
      const QString moved = lines[i].mid(blank + 1);
      lines[i] = lines[i].left(blank);
      if (i + 1 < lines.size()) lines[i + 1] = moved + QLatin1Char(' ') + lines[i + 1];
      else lines << moved;
    }
  }
  return lines;
}

QString displayCaption(const std::string& caption) {
  QString text = QString::fromStdString(caption);
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

QColor themeColor(catalog::TColor color) {
  if ((color & 0xFF000000u) == catalog::clSystemColor) {
    switch (color) {
      case catalog::clWindow: return Qt::white;
      case catalog::clWindowText: return Qt::black;
      case catalog::clHighlight: return QColor(0, 120, 215);
      case catalog::clHighlightText: return Qt::white;
      case catalog::clBtnFace: return QColor(240, 240, 240);
      case catalog::clBtnShadow: return QColor(160, 160, 160);
      default: return QColor(128, 128, 128);
    }
  }
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QFont chapterNodeFont(const TreeStyle& style, const catalog::TTreeNodeData& node) {
  const catalog::TTreeViewStyler& s = *style.styler;
  if (!style.hierarchical) {
    QFont font = styledFont(style, 0);
    font.setBold(node.fontWeight == "bold");
    return font;
  }
  QFont font = styledFont(style, node.level);
  if (s.getFontImportant(node.level)) {
    applyStyles(font, s.getFontStyles(node.level));
  } else if (node.fontWeight == "bold") {
    font.setBold(true);
    font.setItalic(node.fontStyle == "italic");
  }
  if (node.heighlight == 1) applyStyles(font, s.getSelectedFontStyles(node.level));
  return font;
}

int measureChapterNode(const TreeStyle& style, int mainColumnWidth, catalog::TTreeNodeData& node) {
  const catalog::TTreeViewStyler& s = *style.styler;
  const int shrink = s.getLevelShrinkRight(node.level) + s.getLevelShrinkLeft(node.level);
  int available = mainColumnWidth - 2 * style.textMargin - shrink;
  if (!style.hierarchical && style.fixedSelectionWidth > 0) available = style.fixedSelectionWidth - shrink;
  const QFontMetrics metrics(chapterNodeFont(style, node));
  const QStringList lines = wrapCellText(metrics, available, displayCaption(node.caption));
  for (std::size_t i = 0; i < node.capLines.size(); ++i)
    node.capLines[i] = i < std::size_t(lines.size()) ? lines[qsizetype(i)].toStdString() : std::string();
  node.linesUsed = std::min<int>(int(lines.size()), 4);
  node.heightComputed = true;
  if (s.fixedMainNodeHeight() < 1 || node.level != 0)
    return int(std::lround(4 * style.textMargin + lines.size() * 1.2 * metrics.height()));
  return s.fixedMainNodeHeight();
}

int chapterNodeWidth(const TreeStyle& style, int columnWidth, const catalog::TTreeNodeData& node) {
  const catalog::TTreeViewStyler& s = *style.styler;
  if (!style.hierarchical && style.fixedSelectionWidth > 0)
    return style.fixedSelectionWidth - s.getLevelShrinkRight(0) - s.getLevelShrinkLeft(0);
  return columnWidth - s.getLevelShrinkRight(node.level) - s.getLevelShrinkLeft(node.level);
}

void paintChapterRow(QPainter& painter, const TreeStyle& style, const QRect& rowRect, const QColor& treeColor,
                     const catalog::TTreeNodeData& node, const RowContext& row) {
  if (!style.styler) return;
  if (style.hierarchical) {
    if (style.styler->roundCorners()) paintHierarchicalRow(painter, style, rowRect, node, row);
    return;
  }
  if (!style.styler->roundCorners()) paintPlainRow(painter, style, rowRect, treeColor, node, row);
}

void paintChapterCaption(QPainter& painter, const TreeStyle& style, const QRect& contentRect, int columnWidth,
                         const catalog::TTreeNodeData& node, const RowContext& row) {
  if (!style.styler) return;
  const catalog::TTreeViewStyler& s = *style.styler;
  const bool grundschule = style.layout == TLehrwerkLayout::llOderlinGrundschule;
  if (!grundschule && !commonCaptionLayout(style.layout)) return;

  const int colourLevel = style.hierarchical ? node.level : 0;
  QColor color;
  if (grundschule) {
    color = node.heighlight != 0 || row.hot ? themeColor(s.getSelectedFontColor(0))
            : node.fontColor == s.defaultFontColor() ? themeColor(s.getFontColor(0))
                                                      : themeColor(node.fontColor);
  } else if (node.heighlight != 0) {
    color = themeColor(s.getSelectedFontColor(colourLevel));
  } else {
    color = node.fontColor == s.defaultFontColor() ? themeColor(s.getFontColor(0)) : themeColor(node.fontColor);
  }

  const int w = style.fixedSelectionWidth > 0 ? style.fixedSelectionWidth - s.getLevelShrinkLeft(0) - s.getLevelShrinkRight(0)
                                              : columnWidth - s.getLevelShrinkLeft(node.level) - s.getLevelShrinkRight(node.level);
  const int left = contentRect.left() + s.getLevelShrinkLeft(node.level);
  QRect text(QPoint(left, contentRect.top()), QPoint(left + w - 2 * style.textMargin - 1, contentRect.bottom() - 1));

  painter.save();
  painter.setFont(chapterNodeFont(style, node));
  painter.setPen(color);
  const int h = painter.fontMetrics().height();
  const int used = std::clamp(node.linesUsed, 0, 4);
  if (used <= 1) {
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     used == 1 ? QString::fromStdString(node.capLines[0]) : displayCaption(node.caption));
  } else {
    const int bottom = text.top() + text.height();
    const int first = int(std::lround((bottom + text.top() - used * h) / 2.0));
    int top = first;
    for (int i = 0; i < used; ++i) {
      painter.drawText(QRect(text.left(), top, text.width(), h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::fromStdString(node.capLines[std::size_t(i)]));
      top = first + (i + 1) * h;
    }
  }
  painter.restore();
}

const ChapterButtons& chapterButtons() {
  static const ChapterButtons buttons = [] {
    ChapterButtons b;
    // Stand-ins: a round badge with a chevron; outlined when normal, filled
    // when selected, lighter when hot. The Oderlin set is grey.
    const QColor sets[2][3] = {{QColor(255, 255, 255, 120), QColor(255, 255, 255), QColor(255, 255, 255, 200)},
                               {QColor(150, 150, 150), QColor(64, 64, 64), QColor(110, 110, 110)}};
    for (int set = 0; set < 2; ++set)
      for (int state = 0; state < 3; ++state) {
        QPixmap pixmap(28, 28);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = sets[set][state];
        p.setPen(QPen(c, 2));
        p.setBrush(state == 1 ? c : Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 22, 22));
        QPen chevron(state == 1 ? (set == 0 ? QColor(0x22, 0x44, 0x81) : Qt::white) : c, 2.5);
        chevron.setCapStyle(Qt::RoundCap);
        p.setPen(chevron);
        p.drawPolyline(QPolygonF({QPointF(12, 9), QPointF(17, 14), QPointF(12, 19)}));
        b.buttons[set * 3 + state] = pixmap;
      }
    const auto triangle = [](bool expanded, const QColor& c) {
      QPixmap pixmap(16, 16);
      pixmap.fill(Qt::transparent);
      QPainter p(&pixmap);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      if (expanded) p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11)}));
      else p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(11, 8), QPointF(5, 13)}));
      return pixmap;
    };
    b.expandActive[0] = triangle(false, QColor(0xB7, 0x8E, 0x51));
    b.expandActive[1] = triangle(true, QColor(0xB7, 0x8E, 0x51));
    b.expandInactive = triangle(false, QColor(0x9E, 0x9E, 0x9E));
    return b;
  }();
  return buttons;
}

void paintChapterButton(QPainter& painter, const TreeStyle& style, const QRect& contentRect, const QColor& treeColor,
                        const catalog::TTreeNodeData& node, const RowContext& row, bool selected) {
  if (node.level != 0) return;
  const ChapterButtons& b = chapterButtons();
  QPixmap picture;
  if (style.layout == TLehrwerkLayout::llOderlinGrundschule) {
    picture = row.expanded ? b.expandActive[1] : node.heighlight != 0 || row.hot ? b.expandActive[0] : b.expandInactive;
  } else if (commonCaptionLayout(style.layout)) {
    const int base = style.vendor == catalog::TVendorID::veOderlin ? 3 : 0;
    const int state = selected ? 1 : node.heighlight != 0 || row.hot ? 2 : 0;
    // Drawn through a bitmap filled with the tree colour.
    QPixmap composed(b.buttons[base + state].size());
    composed.fill(treeColor);
    QPainter p(&composed);
    p.drawPixmap(0, 0, b.buttons[base + state]);
    p.end();
    picture = composed;
  } else {
    return;
  }
  painter.drawPixmap(contentRect.left(), contentRect.top() + (contentRect.height() - picture.height()) / 2, picture);
}

void paintExtrasCaption(QPainter& painter, const TreeStyle& style, const QRect& contentRect,
                        const catalog::TZTreeNodeData& node, bool selected, bool hot) {
  if (!style.styler) return;
  const catalog::TTreeViewStyler& s = *style.styler;
  QFont font = styledFont(style, 0);
  QColor color;
  switch (style.layout) {
    case TLehrwerkLayout::llDefault:
    case TLehrwerkLayout::llMaubrecht:
    case TLehrwerkLayout::llOderlin:
    case TLehrwerkLayout::llHalvestrup:
    case TLehrwerkLayout::llEbbensol:
    case TLehrwerkLayout::llReserved1:
    case TLehrwerkLayout::llReserved2:
    case TLehrwerkLayout::llReserved3:
    case TLehrwerkLayout::llReserved4:
      font.setPointSize(std::max(1, s.getFontSize(0) + 2));
      font.setBold(selected);
      color = themeColor(s.getFontColor(0));
      break;
    case TLehrwerkLayout::llOderlinGrundschule:
      if (hot || selected) {
        applyStyles(font, s.getSelectedFontStyles(0));
        color = themeColor(s.getSelectedFontColor(0));
      } else {
        applyStyles(font, s.getFontStyles(0));
        color = themeColor(s.getFontColor(0));
      }
      break;
    default:
      return;
  }
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(contentRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(node.caption));
  painter.restore();
}

void paintExtrasExpander(QPainter& painter, const TreeStyle& style, const QRect& contentRect, bool expanded, bool hot) {
  if (style.layout != TLehrwerkLayout::llOderlinGrundschule) return;
  const ChapterButtons& b = chapterButtons();
  const QPixmap& picture = expanded ? b.expandActive[1] : b.expandActive[0];
  painter.drawPixmap(contentRect.left(), contentRect.top() + (contentRect.height() - picture.height()) / 2, picture);
}

void paintExtrasRow(QPainter& painter, const TreeStyle& style, const QRect& rowRect, int level, bool selected) {
  if (!style.styler) return;
  const catalog::TTreeViewStyler& s = *style.styler;
  const int l = style.hierarchical ? level : 0;
  const Box x = boxOf(rowRect);
  if (s.getBorderWidthState(l)) drawBorders(painter, s, l, x, false, l);
  if (selected && s.getSelectedBorderWidthState(l)) drawBorders(painter, s, l, x, true, l);
}

}  // namespace ui::tree_painter
