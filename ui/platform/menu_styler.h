// The look of a menu bar and its popup menus: colours of the bar, of its
// entries under the pointer and of the popups, applied as a style sheet.
#pragma once

#include <QColor>
#include <QString>

class QMenu;
class QMenuBar;

namespace ui::platform {

struct MenuStyler {
  QColor barColor{Qt::white};      // the bar; a gradient to barColorTo when valid
  QColor barColorTo;
  QColor barTextColor{Qt::black};
  QColor hotColor{0xDA, 0xEA, 0xFD};  // an entry under the pointer or open
  QColor hotTextColor{Qt::black};
  QColor menuColor{Qt::white};     // the popups
  QColor menuTextColor{Qt::black};
  QColor menuHotColor{0xDA, 0xEA, 0xFD};
  QColor menuHotTextColor{Qt::black};
  QColor borderColor{0xA0, 0xA0, 0xA0};

  QString barStyleSheet() const;
  QString menuStyleSheet() const;
  void apply(QMenuBar& bar) const;
  void apply(QMenu& menu) const;
};

}  // namespace ui::platform
