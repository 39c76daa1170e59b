/*
 * Keeps each widget's alignment and margins as dynamic properties and lays out a parent's aligned
 * direct children. Layout runs in passes: top, bottom, left, right, then client, and each pass
 * shrinks a free rectangle that starts as the parent's contents rectangle. One Arranger per
 * parent, found among its children by object name, filters the events of the parent and of each
 * widget given to setAlign. It runs the layout again on resizing, showing, hiding and reparenting.
 * A widget aligned while it has no parent only gets its properties; it is watched once setAlign
 * runs again with a parent.
 */
#include "ui/platform/align.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>

namespace ui::platform {
namespace {

constexpr const char* kAlignProperty = "quendral.align";
constexpr const char* kMarginsProperty = "quendral.alignMargins";
// The object name by which arrangerOf finds a parent's existing arranger.
constexpr const char* kArrangerName = "quendral.alignArranger";

// Re-arranges a parent when it is resized and when one of its aligned
// children changes visibility or size. One per parent, owned by it.
class Arranger : public QObject {
 public:
  explicit Arranger(QWidget* parent) : QObject(parent) {
    setObjectName(QLatin1String(kArrangerName));
    parent->installEventFilter(this);
  }

  void watch(QWidget* child) { child->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* parentWidget = qobject_cast<QWidget*>(parent());
    // arranging_ stops re-entry: the setGeometry calls in arrangeAligned resize children, whose
    // Resize events would otherwise start another arrangement.
    if (!parentWidget || arranging_) return false;
    switch (event->type()) {
      case QEvent::Resize:
        // A child's resize counts only while the child still belongs to this parent.
        if (watched == parentWidget) arrange(parentWidget);
        else if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget() == parentWidget)
          arrange(parentWidget);
        break;
      case QEvent::ParentChange:
        // A control moved to another parent keeps its alignment there and
        // leaves its room here.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != parentWidget) {
          // Running setAlign again with the stored values registers the widget with the new
          // parent's arranger and arranges the new parent; this parent is then arranged without
          // it.
          if (w->parentWidget() && w->parentWidget() != parentWidget && alignOf(w) != Align::None) {
            setAlign(w, alignOf(w), alignMarginsOf(w));
          }
          arrange(parentWidget);
        }
        break;
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
        // Showing or hiding changes whether the child takes room.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget() == parentWidget)
          arrange(parentWidget);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void arrange(QWidget* parentWidget) {
    arranging_ = true;
    arrangeAligned(parentWidget);
    arranging_ = false;
  }

  bool arranging_ = false;
};

Arranger* arrangerOf(QWidget* parent) {
  for (QObject* child : parent->children()) {
    // The cast confirms that the named child really is an Arranger; otherwise a new one is made.
    if (child->objectName() == QLatin1String(kArrangerName)) {
      if (auto* arranger = dynamic_cast<Arranger*>(child)) return arranger;
    }
  }
  return new Arranger(parent);
}

}  // namespace

void setAlign(QWidget* widget, Align align, const QMargins& margins) {
  if (!widget) return;
  widget->setProperty(kAlignProperty, int(align));
  widget->setProperty(kMarginsProperty, QVariant::fromValue(margins));
  if (QWidget* parent = widget->parentWidget()) {
    arrangerOf(parent)->watch(widget);
    arrangeAligned(parent);
  }
}

Align alignOf(const QWidget* widget) {
  const QVariant v = widget ? widget->property(kAlignProperty) : QVariant();
  // A null widget, or one never aligned, counts as None.
  return v.isValid() ? Align(v.toInt()) : Align::None;
}

QMargins alignMarginsOf(const QWidget* widget) {
  const QVariant v = widget ? widget->property(kMarginsProperty) : QVariant();
  return v.isValid() ? v.value<QMargins>() : QMargins();
}

void arrangeAligned(QWidget* parent) {
  if (!parent) return;
  QRect free = parent->contentsRect();
  // Direct children only. Each pass visits them in child order and skips windows, children of
  // another alignment, and hidden children.
  const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  auto each = [&](Align which, auto place) {
    for (QWidget* child : children) {
      if (child->isWindow() || alignOf(child) != which || child->isHidden()) continue;
      const QMargins m = alignMarginsOf(child);
      place(child, m);
    }
  };
  // The child keeps its height. For example, with free top 0, height 20 and margins top 2, bottom
  // 3, the child sits at y 2 and free top becomes 25.
  each(Align::Top, [&](QWidget* c, const QMargins& m) {
    const int h = c->height();
    c->setGeometry(free.left() + m.left(), free.top() + m.top(),
                   std::max(0, free.width() - m.left() - m.right()), h);
    free.setTop(free.top() + m.top() + h + m.bottom());
  });
  each(Align::Bottom, [&](QWidget* c, const QMargins& m) {
    const int h = c->height();
    // QRect's bottom is inclusive, hence +1. For example, with bottom 99, height 20 and no
    // margins, the child sits at y 80 and free bottom becomes 79.
    c->setGeometry(free.left() + m.left(), free.bottom() + 1 - m.bottom() - h,
                   std::max(0, free.width() - m.left() - m.right()), h);
    free.setBottom(free.bottom() - m.bottom() - h - m.top());
  });
  each(Align::Left, [&](QWidget* c, const QMargins& m) {
    // Left and right children keep their width and span the height left over by the top and bottom
    // passes; widths and heights are clamped at 0 when margins exceed the room.
    const int w = c->width();
    c->setGeometry(free.left() + m.left(), free.top() + m.top(), w,
                   std::max(0, free.height() - m.top() - m.bottom()));
    free.setLeft(free.left() + m.left() + w + m.right());
  });
  each(Align::Right, [&](QWidget* c, const QMargins& m) {
    const int w = c->width();
    c->setGeometry(free.right() + 1 - m.right() - w, free.top() + m.top(), w,
                   std::max(0, free.height() - m.top() - m.bottom()));
    free.setRight(free.right() - m.right() - w - m.left());
  });
  // free is not shrunk here, so every client-aligned child gets the same remaining rectangle.
  each(Align::Client, [&](QWidget* c, const QMargins& m) {
    c->setGeometry(free.left() + m.left(), free.top() + m.top(),
                   std::max(0, free.width() - m.left() - m.right()),
                   std::max(0, free.height() - m.top() - m.bottom()));
  });
}

}  // namespace ui::platform
