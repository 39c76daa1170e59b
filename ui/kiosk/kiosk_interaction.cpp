#include "ui/kiosk/kiosk_interaction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QPainter>

#include "ui/kiosk/kiosk_canvas.h"
#include "ui/kiosk/user_page_attached_elements.h"

namespace ui {

namespace {

using H = THitHandleType;
using W = TWidgetLineWidthValue;

// The box between two points: left and top the smaller coordinates, right
// and bottom the larger (exclusive).
QRect spanBox(QPoint a, QPoint b) {
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

KioskCursor gripCursor(H grip) {
  switch (grip) {
    case H::hhtInnen:
      return KioskCursor::SizeAll;
    case H::hhtLinksOben:
    case H::hhtRechtsUnten:
      return KioskCursor::SizeFDiag;
    case H::hhtOben:
    case H::hhtUnten:
      return KioskCursor::SizeVer;
    case H::hhtRechtsOben:
    case H::hhtLinksUnten:
      return KioskCursor::SizeBDiag;
    case H::hhtLinks:
    case H::hhtRechts:
      return KioskCursor::SizeHor;
    case H::hhtNone:
      break;
  }
  return KioskCursor::Arrow;
}

// The top-left corner an element drag measures from.
QPoint dragOrigin(const TUserPageWidget& e) {
  switch (e.kind()) {
    case TElementKind::ekLine:
      return static_cast<const TKioskLine&>(e).leftTopPoint();
    case TElementKind::ekPolygon: {
      const auto& p = static_cast<const TKioskPolygon&>(e);
      return QPoint(p.left(), p.top());
    }
    default:
      return QPoint(e.bounds().Left, e.bounds().Top);
  }
}

// The size of the outline shown while an element is dragged.
QSize dragSize(const TUserPageWidget& e) {
  switch (e.kind()) {
    case TElementKind::ekRectangle:
    case TElementKind::ekEllipse: {
      const auto& r = static_cast<const TKioskRectangle&>(e);
      return QSize(r.width(), r.height());
    }
    case TElementKind::ekLine: {
      const auto& l = static_cast<const TKioskLine&>(e);
      return QSize(l.width(), l.height());
    }
    case TElementKind::ekTextMarker: {
      const auto& m = static_cast<const TTextMarker&>(e);
      return QSize(m.lineLength(), TWidgetLineWidth::toPixel(m.strokeWidth(), 10));
    }
    case TElementKind::ekNotiz:
      return QSize(TNotiz::kIconSize, TNotiz::kIconSize);
    case TElementKind::ekPolygon: {
      const auto& p = static_cast<const TKioskPolygon&>(e);
      return QSize(p.width(), p.height());
    }
  }
  return {};
}

QString pointText(const char* label, int x, int y) {
  return QString::fromLatin1(label) + QString::number(x) + QLatin1Char('/') + QString::number(y);
}

}  // namespace

KioskInteractionHost::~KioskInteractionHost() = default;

struct KioskInteraction::Preview {
  QImage base;   // what the previews of this drag are drawn over
  QRect dirty;   // where the shown picture differs from the base
  bool shown = false;
};

KioskInteraction::KioskInteraction(KioskInteractionHost& host) : host_(host) {}

KioskInteraction::~KioskInteraction() = default;

void KioskInteraction::setElements(TUserPageAttachedElements* elements) {
  endDrag();
  elements_ = elements;
}

void KioskInteraction::setPicture(QImage clean) {
  endDrag();
  // The buffer of the last composition is kept for the next one: pages of
  // one title have one size, and fresh buffers of that size are costly.
  if (!shown_.isNull() && shown_.constBits() != clean_.constBits()) spare_ = std::move(shown_);
  clean_ = std::move(clean);
  // An opaque ARGB32 picture already holds what RGB32 holds: it is taken as
  // it is, without a copy.
  const QImage::Format format = clean_.format();
  if (format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied) {
    if (!clean_.reinterpretAsFormat(QImage::Format_RGB32)) clean_ = clean_.convertToFormat(QImage::Format_RGB32);
  } else if (!clean_.isNull() && format != QImage::Format_RGB32) {
    clean_ = clean_.convertToFormat(QImage::Format_RGB32);
  }
  shown_ = clean_;
  host_.pictureChanged(pictureRect());
}

void KioskInteraction::composeInto(QImage& target) const {
  // The buffer of the last composition is reused when it fits: pages of one
  // title have one size, and fresh buffers of that size are costly.
  const bool reusable = !target.isNull() && target.size() == clean_.size() && target.format() == clean_.format() &&
                        target.isDetached() && target.constBits() != clean_.constBits();
  if (!reusable) {
    target = clean_.copy();
    return;
  }
  const qsizetype bytes = std::min(target.bytesPerLine(), clean_.bytesPerLine());
  for (int y = 0; y < clean_.height(); ++y) std::memcpy(target.scanLine(y), clean_.constScanLine(y), size_t(bytes));
}

void KioskInteraction::redraw() {
  if (!elements_) return;
  if (elements_->totalCount() == 0) {
    shown_ = clean_;
  } else {
    if (shown_.constBits() == clean_.constBits()) {
      shown_ = std::move(spare_);
      spare_ = QImage();
    }
    composeInto(shown_);
    KioskCanvas canvas(shown_);
    elements_->drawElements(canvas);
  }
  host_.pictureChanged(pictureRect());
}

void KioskInteraction::endDrag() {
  dragMode_ = TKDragMode::kdmNothing;
  draggingElement_ = nullptr;
  sizingElement_ = nullptr;
  sizingHandle_ = H::hhtNone;
  paintingPolygon_.reset();
  preview_.reset();
}

void KioskInteraction::unMarkAll() {
  if (elements_) elements_->unMarkAll();
}

// ---- Tools --------------------------------------------------------------------------

bool KioskInteraction::selectItem(int tag) {
  const int group = tag / 10, item = tag % 10;
  TWerkzeug tool;
  switch (group) {
    case 0:
      tool = TWerkzeug::wzRect;
      break;
    case 1:
      tool = TWerkzeug::wzEllipse;
      break;
    case 2:
      tool = TWerkzeug::wzMarker;
      break;
    case 3:
      tool = TWerkzeug::wzPen;
      break;
    case 4:
      tool = TWerkzeug::wzLine;
      break;
    default:
      return false;
  }
  const bool filledItem = item == 4 && (group == 0 || group == 1);
  if (item < 1 || item > 4 || (item == 4 && !filledItem)) return false;
  tool_ = tool;
  strokeWidth_ = filledItem ? W::wlwThinLine : static_cast<W>(item - 1);
  fillColor_ = filledItem || tool == TWerkzeug::wzMarker ? lineColor_ : WinColor::none();
  cursorType_ = tool == TWerkzeug::wzMarker ? KioskCursor::IBeam : KioskCursor::Cross;
  host_.setPictureCursor(cursorType_);
  host_.setStatusText(3, toolStatusText());
  restyleMarked(false);
  return true;
}

void KioskInteraction::selectColor(WinColor color) {
  lineColor_ = color;
  if (!fillColor_.isNone()) fillColor_ = color;
  host_.setStatusText(3, toolStatusText());
  restyleMarked(true);
}

void KioskInteraction::restyleMarked(bool colourChoice) {
  if (!elements_) return;
  TUserPageWidget* marked = elements_->markedWidget();
  if (!marked) return;
  bool toSelect = false;
  auto set = [&](auto current, auto wanted, auto apply, bool selects) {
    if (current == wanted) return;
    apply(wanted);
    marked->setChanged(true);
    toSelect = toSelect || selects;
  };
  const TElementKind kind = marked->kind();
  bool fits = colourChoice && kind != TElementKind::ekNotiz;
  switch (kind) {
    case TElementKind::ekRectangle:
    case TElementKind::ekEllipse: {
      fits = fits || tool_ == (kind == TElementKind::ekRectangle ? TWerkzeug::wzRect : TWerkzeug::wzEllipse);
      if (!fits) break;
      auto* box = static_cast<TKioskRectangle*>(marked);
      set(box->borderWidth(), strokeWidth_, [&](W w) { box->setBorderWidth(w); }, true);
      set(box->borderColor(), lineColor_, [&](WinColor c) { box->setBorderColor(c); }, true);
      set(box->fillColor(), fillColor_, [&](WinColor c) { box->setFillColor(c); }, true);
      break;
    }
    case TElementKind::ekTextMarker: {
      fits = fits || tool_ == TWerkzeug::wzMarker;
      if (!fits) break;
      auto* m = static_cast<TTextMarker*>(marked);
      set(m->strokeWidth(), strokeWidth_, [&](W w) { m->setStrokeWidth(w); }, true);
      set(m->fillColor(), lineColor_, [&](WinColor c) { m->setFillColor(c); }, true);
      break;
    }
    case TElementKind::ekPolygon: {
      fits = fits || tool_ == TWerkzeug::wzPen;
      if (!fits) break;
      auto* p = static_cast<TKioskPolygon*>(marked);
      set(p->strokeWidth(), strokeWidth_, [&](W w) { p->setStrokeWidth(w); }, false);
      set(p->lineColor(), lineColor_, [&](WinColor c) { p->setLineColor(c); }, false);
      break;
    }
    case TElementKind::ekLine: {
      fits = fits || tool_ == TWerkzeug::wzLine;
      if (!fits) break;
      auto* l = static_cast<TKioskLine*>(marked);
      set(l->strokeWidth(), strokeWidth_, [&](W w) { l->setStrokeWidth(w); }, false);
      set(l->lineColor(), lineColor_, [&](WinColor c) { l->setLineColor(c); }, false);
      break;
    }
    case TElementKind::ekNotiz:
      break;
  }
  if (!fits) elements_->unMarkAll();
  if (toSelect) {
    tool_ = TWerkzeug::wzSelect;
    cursorType_ = KioskCursor::Arrow;
    host_.toolChosen(tool_);
    host_.setStatusText(3, toolStatusText());
  }
  redraw();
}

int KioskInteraction::itemTagOf(const TUserPageWidget& e) {
  auto widthItem = [](W w) { return TWidgetLineWidth::ordinal(w) + 1; };
  switch (e.kind()) {
    case TElementKind::ekRectangle:
    case TElementKind::ekEllipse: {
      const auto& box = static_cast<const TKioskRectangle&>(e);
      const int base = e.kind() == TElementKind::ekRectangle ? 0 : 10;
      return base + (box.fillColor().isNone() ? widthItem(box.borderWidth()) : 4);
    }
    case TElementKind::ekTextMarker:
      return 20 + widthItem(static_cast<const TTextMarker&>(e).strokeWidth());
    case TElementKind::ekPolygon:
      return 30 + widthItem(static_cast<const TKioskPolygon&>(e).strokeWidth());
    case TElementKind::ekLine:
      return 40 + widthItem(static_cast<const TKioskLine&>(e).strokeWidth());
    case TElementKind::ekNotiz:
      break;
  }
  return 0;
}

void KioskInteraction::takeLook(const TUserPageWidget& e) {
  WinColor color = WinColor::none();
  switch (e.kind()) {
    case TElementKind::ekRectangle:
    case TElementKind::ekEllipse: {
      const auto& box = static_cast<const TKioskRectangle&>(e);
      color = box.borderColor();
      strokeWidth_ = box.borderWidth();
      fillColor_ = box.fillColor();
      break;
    }
    case TElementKind::ekTextMarker: {
      const auto& m = static_cast<const TTextMarker&>(e);
      color = m.fillColor();
      strokeWidth_ = m.strokeWidth();
      fillColor_ = WinColor::none();
      break;
    }
    case TElementKind::ekPolygon: {
      const auto& p = static_cast<const TKioskPolygon&>(e);
      color = p.lineColor();
      strokeWidth_ = p.strokeWidth();
      fillColor_ = WinColor::none();
      break;
    }
    case TElementKind::ekLine: {
      const auto& l = static_cast<const TKioskLine&>(e);
      color = l.lineColor();
      strokeWidth_ = l.strokeWidth();
      fillColor_ = WinColor::none();
      break;
    }
    case TElementKind::ekNotiz:
      return;
  }
  if (!color.isNone()) lineColor_ = color;
  host_.lookTaken(itemTagOf(e), color);
  host_.setStatusText(3, toolStatusText());
}

QString KioskInteraction::toolStatusText() const {
  const char* name = nullptr;
  bool withWidth = true, withFill = false;
  switch (tool_) {
    case TWerkzeug::wzNone:
      return QStringLiteral("none");
    case TWerkzeug::wzMove:
      return QStringLiteral("Move");
    case TWerkzeug::wzSelect:
      return QStringLiteral("Select");
    case TWerkzeug::wzDelete:
      return QStringLiteral("Del");
    case TWerkzeug::wzAnnotation:
      return QStringLiteral("Notiz");
    case TWerkzeug::wzRect:
      name = "Rect LS:", withFill = true;
      break;
    case TWerkzeug::wzEllipse:
      name = "Ellipse LS:", withFill = true;
      break;
    case TWerkzeug::wzMarker:
      name = "Marker LS:";
      break;
    case TWerkzeug::wzPen:
      name = "Pen LS:";
      break;
    case TWerkzeug::wzLine:
      name = "Line LS:";
      break;
  }
  if (!name) return QStringLiteral("-");
  QString text = QString::fromLatin1(name);
  if (withWidth)
    text += QString::number(TWidgetLineWidth::ordinal(strokeWidth_)) + QStringLiteral(" #") +
            QString::fromStdString(colorHex6(lineColor_));
  if (withFill)
    text += fillColor_.isNone() ? QStringLiteral("/clNone")
                                : QStringLiteral("/#") + QString::fromStdString(colorHex6(fillColor_));
  return text;
}

int KioskInteraction::currentPixelWidth() const {
  const double scaling = elements_ ? elements_->elementScaling() : 1.0;
  switch (tool_) {
    case TWerkzeug::wzMarker: {
      TTextMarker m;
      m.setScaling(scaling);
      m.setStrokeWidth(strokeWidth_);
      return m.pixelWidth();
    }
    case TWerkzeug::wzPen: {
      TKioskPolygon p;
      p.setScaling(scaling);
      p.setStrokeWidth(strokeWidth_);
      return p.pixelWidth();
    }
    default: {
      TKioskRectangle r;
      r.setScaling(scaling);
      r.setBorderWidth(strokeWidth_);
      return r.pixelWidth();
    }
  }
}

// ---- Previews -----------------------------------------------------------------------

void KioskInteraction::beginPreview(const TUserPageWidget* except, bool clean) {
  preview_ = std::make_unique<Preview>();
  if (clean) {
    preview_->base = clean_.copy();
  } else if (!except || !elements_) {
    preview_->base = shown_;
  } else {
    preview_->base = clean_.copy();
    KioskCanvas canvas(preview_->base);
    elements_->drawElements(canvas, except);
  }
  shown_ = preview_->base;
}

template <class Paint>
void KioskInteraction::showPreview(const QRect& area, Paint&& paint) {
  if (!preview_) return;
  const QRect target = area.intersected(pictureRect());
  const QRect refresh = (preview_->dirty | target).intersected(pictureRect());
  if (!preview_->dirty.isEmpty()) {
    QPainter painter(&shown_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(refresh.topLeft(), preview_->base, refresh);
  }
  {
    KioskCanvas canvas(shown_);
    paint(canvas);
  }
  preview_->dirty = target;
  reportPreview(refresh);
}

template <class Paint>
void KioskInteraction::growPreview(const QRect& area, Paint&& paint) {
  if (!preview_) return;
  const QRect target = area.intersected(pictureRect());
  {
    KioskCanvas canvas(shown_);
    paint(canvas);
  }
  preview_->dirty |= target;
  reportPreview(target);
}

void KioskInteraction::reportPreview(const QRect& area) {
  // The first preview of a drag may differ from what was shown everywhere
  // (a dragged element leaves its place).
  host_.pictureChanged(preview_->shown ? area : pictureRect());
  preview_->shown = true;
}

void KioskInteraction::setStatusCorners(const QRect& box) {
  host_.setStatusText(1, pointText("L/T = ", box.left(), box.top()));
  host_.setStatusText(2, pointText("R/B = ", box.right() + 1, box.bottom() + 1));
}

// ---- Pressing -----------------------------------------------------------------------

void KioskInteraction::press(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers) {
  if (!elements_ || button != Qt::LeftButton) return;
  endDrag();
  switch (tool_) {
    case TWerkzeug::wzNone:
    case TWerkzeug::wzMove:
      if (tool_ == TWerkzeug::wzMove && elements_->hitTest(x, y)) return;
      dragMode_ = TKDragMode::kdmPageDragging;
      cursorType_ = KioskCursor::Grabbing;
      host_.setPictureCursor(cursorType_);
      startPressPoint_ = QPoint(x, y);
      startBitmapPoint_ = host_.picturePos();
      return;
    case TWerkzeug::wzSelect:
      pressSelect(x, y);
      return;
    case TWerkzeug::wzDelete:
      elements_->unMarkAll();
      return;
    default:
      elements_->unMarkAll();
      startSpanning(x, y);
      return;
  }
}

void KioskInteraction::pressSelect(int x, int y) {
  TUserPageWidget* hit = elements_->hitTest(x, y);
  if (!hit) {
    elements_->unMarkAll();
    redraw();
    host_.setDeleteEnabled(false);
    return;
  }
  if (hit->marked()) {
    const H grip = hit->hitTestAnfasser(x, y);
    if (grip == H::hhtNone || grip == H::hhtInnen) {
      dragMode_ = TKDragMode::kdmElementDragging;
      draggingElement_ = hit;
      startPressPoint_ = movePoint_ = QPoint(x, y);
      const QPoint origin = dragOrigin(*hit);
      mouseOffsetX_ = x - origin.x();
      mouseOffsetY_ = y - origin.y();
    } else {
      dragMode_ = TKDragMode::kdmSizing;
      sizingElement_ = hit;
      sizingHandle_ = grip;
      startPressPoint_ = QPoint(x, y);
      if (hit->kind() == TElementKind::ekLine) {
        // The press point becomes the end that stays.
        const auto* line = static_cast<const TKioskLine*>(hit);
        startPressPoint_ = grip == H::hhtLinksOben ? line->endPoint() : line->startPoint();
      }
    }
  } else {
    elements_->unMarkAll();
    hit->setMarked(true);
    host_.setDeleteEnabled(true);
    takeLook(*hit);
    if (hit->kind() == TElementKind::ekNotiz) host_.openNoteEditor(static_cast<TNotiz&>(*hit));
  }
  redraw();
  host_.setDeleteEnabled(elements_->markedCount() > 0);
}

void KioskInteraction::startSpanning(int x, int y) {
  startPressPoint_ = QPoint(x, y);
  dragMode_ = TKDragMode::kdmSpanning;
  if (tool_ == TWerkzeug::wzPen) {
    paintingPolygon_ = std::make_unique<TKioskPolygon>();
    paintingPolygon_->setScaling(elements_->elementScaling());
    paintingPolygon_->setDirection(TPolygonDirection::pdUndefined);
    paintingPolygon_->setStrokeWidth(strokeWidth_);
    paintingPolygon_->setLineColor(lineColor_);
    paintingPolygon_->addPoint(x, y);
  }
}

// ---- Moving -------------------------------------------------------------------------

void KioskInteraction::move(int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  host_.setStatusText(0, pointText("X/Y = ", x, y));
  if (!elements_) return;
  switch (dragMode_) {
    case TKDragMode::kdmNothing:
      moveWithoutDrag(x, y);
      break;
    case TKDragMode::kdmPageDragging:
      movePage(x, y);
      break;
    case TKDragMode::kdmElementDragging:
      previewElementDrag(x, y);
      break;
    case TKDragMode::kdmSizing:
      previewSizing(x, y);
      break;
    case TKDragMode::kdmSpanning:
      if (buttons & Qt::LeftButton) previewSpanning(x, y, modifiers);
      break;
  }
}

void KioskInteraction::moveWithoutDrag(int x, int y) {
  KioskCursor cursor = cursorType_;
  if (TUserPageWidget* hit = elements_->hitTest(x, y); hit && hit->marked()) {
    const KioskCursor grip = gripCursor(hit->hitTestAnfasser(x, y));
    if (grip != KioskCursor::Arrow) cursor = grip;
  }
  host_.setPictureCursor(cursor);
}

void KioskInteraction::movePage(int x, int y) {
  QPoint pos = host_.picturePos();
  const QSize panel = host_.panelSize();
  if (shown_.width() > panel.width())
    pos.setX(std::clamp(x + pos.x() - startPressPoint_.x(), panel.width() - shown_.width(), 0));
  if (shown_.height() > panel.height())
    pos.setY(std::clamp(y + pos.y() - startPressPoint_.y(), panel.height() - shown_.height(), 0));
  if (pos != host_.picturePos()) host_.setPicturePos(pos);
  startBitmapPoint_ = pos;
}

void KioskInteraction::previewElementDrag(int x, int y) {
  if (!draggingElement_) return;
  // The outline is dragged over the page without its drawings.
  if (!preview_) beginPreview(draggingElement_, true);
  const QSize size = dragSize(*draggingElement_);
  const QRect box(x - mouseOffsetX_, y - mouseOffsetY_, std::max(size.width(), 1), std::max(size.height(), 1));
  showPreview(box.adjusted(-1, -1, 1, 1), [&](KioskCanvas& canvas) {
    canvas.setPen(kBlack, 1, Qt::DotLine);
    canvas.setBrush(WinColor::none());
    canvas.rectangle(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
  });
  setStatusCorners(box);
}

void KioskInteraction::previewSizing(int x, int y) {
  if (!sizingElement_) return;
  if (!preview_) beginPreview(sizingElement_);
  const int maxX = shown_.width() - 1, maxY = shown_.height() - 1;
  switch (sizingElement_->kind()) {
    case TElementKind::ekRectangle:
    case TElementKind::ekEllipse: {
      const auto* box = static_cast<const TKioskRectangle*>(sizingElement_);
      int l = box->left(), t = box->top(), r = box->right(), b = box->bottom();
      const H g = sizingHandle_;
      // A moved side keeps 10 pixels from the opposite one and stays on the picture.
      if (g == H::hhtLinksOben || g == H::hhtLinksUnten || g == H::hhtLinks)
        l = std::clamp(x, 0, std::max(0, r - kMinSpan));
      if (g == H::hhtRechtsOben || g == H::hhtRechtsUnten || g == H::hhtRechts)
        r = std::clamp(x, std::min(l + kMinSpan, maxX), maxX);
      if (g == H::hhtLinksOben || g == H::hhtRechtsOben || g == H::hhtOben)
        t = std::clamp(y, 0, std::max(0, b - kMinSpan));
      if (g == H::hhtLinksUnten || g == H::hhtRechtsUnten || g == H::hhtUnten)
        b = std::clamp(y, std::min(t + kMinSpan, maxY), maxY);
      const QRect outline(QPoint(l, t), QPoint(r - 1, b - 1));
      showPreview(outline.adjusted(-1, -1, 1, 1), [&](KioskCanvas& canvas) {
        canvas.setPen(kBlack, 1, Qt::DotLine);
        canvas.setBrush(WinColor::none());
        canvas.rectangle(l, t, r, b);
      });
      setStatusCorners(outline);
      break;
    }
    case TElementKind::ekTextMarker: {
      const auto* m = static_cast<const TTextMarker*>(sizingElement_);
      const bool leftGrip = sizingHandle_ == H::hhtLinks;
      const int fixed = leftGrip ? m->left() + m->lineLength() : m->left();
      int end = std::clamp(x, 0, maxX);
      if (std::abs(end - fixed) < kMinSpan) end = end < fixed ? fixed - kMinSpan : fixed + kMinSpan;
      const int l = std::min(fixed, end), len = std::abs(end - fixed), h = m->pixelWidth();
      showPreview(QRect(l, m->top(), len + 1, h + 1), [&](KioskCanvas& canvas) {
        canvas.blend(l, m->top(), len, h, m->fillColor(), m->opacity(), true);
      });
      break;
    }
    case TElementKind::ekLine: {
      const auto* line = static_cast<const TKioskLine*>(sizingElement_);
      const int w = line->pixelWidth();
      const QRect area = spanBox(startPressPoint_, QPoint(x, y)).adjusted(-w - 1, -w - 1, w + 2, w + 2);
      showPreview(area, [&](KioskCanvas& canvas) {
        canvas.setPen(line->lineColor(), w);
        canvas.line(startPressPoint_.x(), startPressPoint_.y(), x, y);
      });
      break;
    }
    default:
      break;
  }
}

void KioskInteraction::previewSpanning(int x, int y, Qt::KeyboardModifiers modifiers) {
  if (!preview_) beginPreview(nullptr);
  const QPoint press = startPressPoint_;
  const int w = currentPixelWidth();
  switch (tool_) {
    case TWerkzeug::wzRect:
    case TWerkzeug::wzEllipse: {
      const QRect box = spanBox(press, QPoint(x, y));
      const bool ellipse = tool_ == TWerkzeug::wzEllipse;
      showPreview(box.adjusted(-w - 1, -w - 1, w + 1, w + 1), [&](KioskCanvas& canvas) {
        canvas.setPen(lineColor_, w);
        canvas.setBrush(fillColor_);
        if (ellipse)
          canvas.ellipse(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
        else
          canvas.rectangle(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
      });
      if (!ellipse) {
        host_.setStatusText(1, pointText("L/T = ", press.x(), press.y()));
        host_.setStatusText(2, pointText("R/B = ", x, y));
      }
      break;
    }
    case TWerkzeug::wzMarker: {
      const int h = std::max(w, 2);
      const int l = std::min(press.x(), x), len = std::abs(x - press.x());
      const int top = press.y() - h / 2;
      showPreview(QRect(l, top, len + 1, h + 1),
                  [&](KioskCanvas& canvas) { canvas.blend(l, top, len, h, lineColor_, 50, false); });
      break;
    }
    case TWerkzeug::wzPen: {
      TKioskPolygon& pen = *paintingPolygon_;
      const QPoint first = pen.points().front();
      if (pen.direction() == TPolygonDirection::pdUndefined &&
          std::max(std::abs(x - first.x()), std::abs(y - first.y())) > 5) {
        if (modifiers & Qt::ShiftModifier)
          pen.setDirection(std::abs(x - first.x()) > std::abs(y - first.y()) ? TPolygonDirection::pdHorizontal
                                                                             : TPolygonDirection::pdVertical);
        else
          pen.setDirection(TPolygonDirection::pdFreeStyle);
      }
      QPoint next(x, y);
      if (pen.direction() == TPolygonDirection::pdHorizontal) next.setY(first.y());
      if (pen.direction() == TPolygonDirection::pdVertical) next.setX(first.x());
      const QPoint last = pen.points().back();
      pen.addPoint(next.x(), next.y());
      const bool straight = pen.direction() == TPolygonDirection::pdHorizontal ||
                            pen.direction() == TPolygonDirection::pdVertical;
      if (straight) {
        // A straight stroke is shown as it will be kept: from its first point.
        const QRect area = spanBox(first, next).adjusted(-w - 1, -w - 1, w + 2, w + 2);
        showPreview(area, [&](KioskCanvas& canvas) {
          canvas.setPen(lineColor_, w);
          canvas.line(first.x(), first.y(), next.x(), next.y());
        });
      } else {
        // A free stroke only grows: each move adds its newest segment.
        const QRect area = spanBox(last, next).adjusted(-w - 1, -w - 1, w + 2, w + 2);
        growPreview(area, [&](KioskCanvas& canvas) {
          canvas.setPen(lineColor_, w);
          canvas.polyline({last, next});
        });
      }
      break;
    }
    case TWerkzeug::wzLine: {
      const QRect area = spanBox(press, QPoint(x, y)).adjusted(-w - 1, -w - 1, w + 2, w + 2);
      showPreview(area, [&](KioskCanvas& canvas) {
        canvas.setPen(lineColor_, w);
        canvas.line(press.x(), press.y(), x, y);
      });
      break;
    }
    default:
      break;
  }
}

// ---- Releasing ----------------------------------------------------------------------

void KioskInteraction::leave() {
  if (dragMode_ == TKDragMode::kdmPageDragging) release(startPressPoint_.x(), startPressPoint_.y(), Qt::LeftButton);
}

void KioskInteraction::release(int x, int y, Qt::MouseButton button) {
  if (!elements_ || button != Qt::LeftButton) return;
  switch (dragMode_) {
    case TKDragMode::kdmNothing:
      break;
    case TKDragMode::kdmPageDragging:
      endDrag();
      cursorType_ = KioskCursor::Grab;
      host_.setPictureCursor(cursorType_);
      redraw();
      break;
    case TKDragMode::kdmElementDragging:
      if (draggingElement_) {
        draggingElement_->translate(movePoint_.x() - x, movePoint_.y() - y);
        draggingElement_->setChanged(true);
      }
      endDrag();
      redraw();
      break;
    case TKDragMode::kdmSizing:
      releaseSizing(x, y);
      break;
    case TKDragMode::kdmSpanning:
      releaseSpanning(x, y);
      break;
  }
  dragMode_ = TKDragMode::kdmNothing;
}

void KioskInteraction::releaseSizing(int x, int y) {
  TUserPageWidget* e = sizingElement_;
  const H g = sizingHandle_;
  const QPoint fixed = startPressPoint_;
  endDrag();
  if (!e) return;
  switch (e->kind()) {
    case TElementKind::ekRectangle:
    case TElementKind::ekEllipse: {
      auto* box = static_cast<TKioskRectangle*>(e);
      const int left = box->left(), top = box->top(), width = box->width(), height = box->height();
      const int bottom = box->bottom();
      switch (g) {
        case H::hhtLinksOben:
          box->setWidth(width + left - x), box->setHeight(height + top - y), box->setLeft(x), box->setTop(y);
          break;
        case H::hhtOben:
          box->setHeight(std::abs(y - bottom)), box->setTop(y);
          break;
        case H::hhtRechtsOben:
          box->setWidth(std::abs(x - left)), box->setHeight(std::abs(y - bottom)), box->setTop(y);
          break;
        case H::hhtRechts:
          box->setWidth(std::abs(x - left));
          break;
        case H::hhtRechtsUnten:
          box->setWidth(std::abs(x - left)), box->setHeight(std::abs(y - top));
          break;
        case H::hhtUnten:
          box->setHeight(std::abs(y - top));
          break;
        case H::hhtLinksUnten:
          box->setWidth(width + left - x), box->setHeight(std::abs(y - top)), box->setLeft(x);
          break;
        case H::hhtLinks:
          box->setWidth(width + left - x), box->setLeft(x);
          break;
        default:
          break;
      }
      // A side dragged across the opposite one turns the box around.
      box->normalize();
      break;
    }
    case TElementKind::ekLine: {
      auto* line = static_cast<TKioskLine*>(e);
      if (fixed == line->startPoint())
        line->setEndPoint(QPoint(x, y));
      else
        line->setStartPoint(QPoint(x, y));
      break;
    }
    case TElementKind::ekTextMarker: {
      auto* m = static_cast<TTextMarker*>(e);
      if (g == H::hhtLinks) {
        m->setLineLength(m->left() + m->lineLength() - x);
        m->setLeft(x);
      } else if (g == H::hhtRechts) {
        m->setLineLength(x - m->left());
      }
      break;
    }
    default:
      break;
  }
  e->setChanged(true);
  host_.saveElements();
  redraw();
}

void KioskInteraction::releaseSpanning(int x, int y) {
  const QPoint press = startPressPoint_;
  std::unique_ptr<TKioskPolygon> pen = std::move(paintingPolygon_);
  endDrag();
  const int dx = std::abs(x - press.x()), dy = std::abs(y - press.y());
  bool added = false;
  switch (tool_) {
    case TWerkzeug::wzRect:
    case TWerkzeug::wzEllipse:
      if (dx > kMinSpan && dy > kMinSpan) {
        TKioskRectangle* box = tool_ == TWerkzeug::wzRect ? elements_->addRectangle() : elements_->addEllipse();
        box->setLeft(std::min(x, press.x()));
        box->setTop(std::min(y, press.y()));
        box->setWidth(dx);
        box->setHeight(dy);
        box->setBorderColor(lineColor_);
        box->setBorderWidth(strokeWidth_);
        box->setFillColor(fillColor_);
        box->setBorderStyle(Qt::SolidLine);
        added = true;
      }
      break;
    case TWerkzeug::wzAnnotation: {
      TNotiz* note = elements_->addNotiz();
      note->setLeft(press.x());
      note->setTop(press.y());
      startPressPoint_ = QPoint(-1, -1);
      redraw();
      host_.openNoteEditor(*note);
      host_.elementsAdded();
      tool_ = TWerkzeug::wzSelect;
      cursorType_ = KioskCursor::Arrow;
      host_.toolChosen(tool_);
      host_.setStatusText(3, toolStatusText());
      return;
    }
    case TWerkzeug::wzMarker:
      if (press.x() >= 0 && dx > kMinSpan) {
        TTextMarker* m = elements_->addTextMarker();
        m->setLeft(std::min(x, press.x()));
        m->setLineLength(dx);
        m->setTop(press.y() - TWidgetLineWidth::toPixel(strokeWidth_, 10) / 2);
        m->setStrokeWidth(strokeWidth_);
        m->setFillColor(lineColor_);
        m->setOpacity(100 - host_.opacityPosition());
        added = true;
      }
      break;
    case TWerkzeug::wzPen:
      if (pen) {
        pen->setLineColor(lineColor_);
        pen->setStrokeWidth(strokeWidth_);
        pen->reducePoints();
        elements_->addPolygon(std::move(pen));
        added = true;
      }
      break;
    case TWerkzeug::wzLine:
      if (dx * dx + dy * dy > kMinSpan * kMinSpan) {
        TKioskLine* line = elements_->addLine();
        line->setStartPoint(press);
        line->setEndPoint(QPoint(x, y));
        line->setLineColor(lineColor_);
        line->setStrokeWidth(strokeWidth_);
        line->setBorderStyle(Qt::SolidLine);
        added = true;
      }
      break;
    default:
      break;
  }
  if (added) startPressPoint_ = QPoint(-1, -1);
  redraw();
  if (added) host_.elementsAdded();
}

}  // namespace ui
