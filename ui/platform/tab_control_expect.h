// For the test programs of the user interface only: what every tab strip
// must show, however narrow it is, judged by what the strip really paints.
// Every tab shown paints its caption once, in the strip's font for its state;
// nothing painted after a caption (a neighbour in front, a scroll button)
// lies over it, nor does the tab's close button; a caption fits its place, a
// count "[n]" at its end is whole, and the tooltip over the tab holds the
// full caption.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QToolTip>

#include "ui/platform/tab_control.h"

namespace ui::platform::testing {

// A paint device that keeps what a widget paints on it instead of pixels:
// each text with its font and the box of its glyphs, and each filled area,
// in the order they were painted.
class PaintRecorder : public QPaintDevice {
 public:
  struct Text {
    QString text;
    QFont font;
    QRectF box;  // from the ascent to the descent, as wide as the advance
    int order = 0;
  };
  struct Area {
    QPainterPath path;
    int order = 0;
  };

  // Paints the widget, at the widget's resolution.
  explicit PaintRecorder(QWidget& widget)
      : size_(widget.size()), dpiX_(widget.logicalDpiX()), dpiY_(widget.logicalDpiY()), engine_(*this) {
    widget.render(this, QPoint(), QRegion(), QWidget::DrawChildren);
  }

  const std::vector<Text>& texts() const { return texts_; }
  const std::vector<Area>& areas() const { return areas_; }
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() * 254 / (10 * dpiX_);
      case PdmHeightMM: return size_.height() * 254 / (10 * dpiY_);
      case PdmNumColors: return 0x7FFFFFFF;
      case PdmDepth: return 32;
      case PdmDpiX: case PdmPhysicalDpiX: return dpiX_;
      case PdmDpiY: case PdmPhysicalDpiY: return dpiY_;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return QPaintDevice::metric(metric);
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(PaintRecorder& recorder) : QPaintEngine(AllFeatures), recorder_(recorder) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyTransform) transform_ = state.transform();
      if (state.state() & DirtyBrush) filled_ = state.brush().style() != Qt::NoBrush;
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
      recorder_.texts_.push_back({item.text(), item.font(), transform_.mapRect(box), order_++});
    }
    void drawPath(const QPainterPath& path) override {
      if (filled_) area(path);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
      std::vector<QPointF> exact(points, points + count);
      drawPolygon(exact.data(), count, mode);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
      if (!filled_ || mode == PolylineMode) return;
      QPainterPath path;
      path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
      area(path);
    }
    void drawRects(const QRectF* rects, int count) override {
      for (int i = 0; i < count && filled_; ++i) areaOf(rects[i]);
    }
    void drawRects(const QRect* rects, int count) override {
      for (int i = 0; i < count && filled_; ++i) areaOf(QRectF(rects[i]));
    }
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawEllipse(const QRectF& r) override {
      if (!filled_) return;
      QPainterPath path;
      path.addEllipse(r);
      area(path);
    }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { areaOf(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { areaOf(r); }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { areaOf(r); }

   private:
    void areaOf(const QRectF& r) {
      QPainterPath path;
      path.addRect(r);
      area(path);
    }
    void area(const QPainterPath& path) { recorder_.areas_.push_back({transform_.map(path), order_++}); }

    PaintRecorder& recorder_;
    QTransform transform_;
    bool filled_ = false;
    int order_ = 0;
  };

  QSize size_;
  int dpiX_;
  int dpiY_;
  mutable Engine engine_;
  std::vector<Text> texts_;
  std::vector<Area> areas_;
};

inline void expectReadableTabs(TabControl& tabs) {
  const TabStyle& style = tabs.tabStyle();
  const PaintRecorder painted(tabs);
  for (int i = 0; i < tabs.count(); ++i) {
    SCOPED_TRACE(tabs.tab(i).caption.toStdString());
    const QRect tab = tabs.tabRect(i);
    if (tab.isEmpty()) continue;
    EXPECT_GE(tab.left(), 0);
    EXPECT_LE(tab.right(), tabs.width() - 1);
    // The one text painted in this tab is its caption.
    const QString& full = tabs.tab(i).caption;
    const QRect place = tabs.captionRect(i);
    std::vector<const PaintRecorder::Text*> inTab;
    for (const PaintRecorder::Text& text : painted.texts())
      if (QRectF(tab).contains(text.box.center())) inTab.push_back(&text);
    ASSERT_EQ(inTab.size(), 1u) << "texts painted in the tab";
    const PaintRecorder::Text* caption = inTab.front();
    const QString& shown = caption->text;
    const QFont& font = i == tabs.activeIndex() ? style.activeFont : style.inactiveFont;
    EXPECT_TRUE(caption->font == font) << shown.toStdString() << " painted in " << caption->font.toString().toStdString()
                                   << " instead of " << font.toString().toStdString();
    // Its glyphs lie in the tab, clear of the close button, and nothing
    // painted afterwards covers them.
    const QRectF glyphs = caption->box.adjusted(0.5, 0.5, -0.5, -0.5);
    EXPECT_TRUE(QRectF(tab).contains(glyphs)) << shown.toStdString() << " leaves its tab";
    if (tabs.tab(i).closable) {
      EXPECT_FALSE(glyphs.intersects(QRectF(tabs.closeButtonRect(i)))) << shown.toStdString() << " under the close button";
    }
    for (const PaintRecorder::Area& area : painted.areas()) {
      if (area.order > caption->order) {
        EXPECT_FALSE(area.path.intersects(glyphs))
            << shown.toStdString() << " covered by something painted over " << area.path.boundingRect().left() << ".."
            << area.path.boundingRect().right();
      }
    }
    EXPECT_LE(QFontMetrics(font, &tabs).horizontalAdvance(shown), place.width()) << shown.toStdString();
    const qsizetype open = full.lastIndexOf(QStringLiteral(" ["));
    if (open > 0 && full.endsWith(QLatin1Char(']'))) {
      EXPECT_TRUE(shown.endsWith(full.mid(open))) << shown.toStdString();
    }
    if (shown != full) {
      EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    }
    EXPECT_EQ(shown, tabs.shownCaption(i));
    QHelpEvent help(QEvent::ToolTip, tab.center(), tabs.mapToGlobal(tab.center()));
    QCoreApplication::sendEvent(&tabs, &help);
    EXPECT_EQ(QToolTip::text(), full);
  }
  QToolTip::hideText();
}

}  // namespace ui::platform::testing
