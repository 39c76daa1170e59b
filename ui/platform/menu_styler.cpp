#include "ui/platform/menu_styler.h"

#include <QMenu>
#include <QMenuBar>

namespace ui::platform {

namespace {

QString background(const QColor& from, const QColor& to) {
  if (!to.isValid()) return from.name();
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(from.name(), to.name());
}

}  // namespace

QString MenuStyler::barStyleSheet() const {
  return QStringLiteral(
             "QMenuBar { background: %1; color: %2; border-bottom: 1px solid %3; }"
             "QMenuBar::item { background: transparent; padding: 3px 9px; }"
             "QMenuBar::item:selected, QMenuBar::item:pressed { background: %4; color: %5; }"
             "QMenuBar::item:disabled { color: %6; }")
      .arg(background(barColor, barColorTo), barTextColor.name(), borderColor.name(), hotColor.name(),
           hotTextColor.name(), QColor(barTextColor).lighter(250).name());
}

QString MenuStyler::menuStyleSheet() const {
  QColor disabled = menuTextColor;
  disabled.setAlpha(110);
  return QStringLiteral(
             "QMenu { background: %1; color: %2; border: 1px solid %3; padding: 2px; }"
             "QMenu::item { padding: 4px 24px 4px 22px; }"
             "QMenu::item:selected { background: %4; color: %5; }"
             "QMenu::item:disabled { color: %6; }"
             "QMenu::separator { height: 1px; background: %3; margin: 3px 6px; }")
      .arg(menuColor.name(), menuTextColor.name(), borderColor.name(), menuHotColor.name(), menuHotTextColor.name(),
           disabled.name(QColor::HexArgb));
}

void MenuStyler::apply(QMenuBar& bar) const {
  bar.setStyleSheet(barStyleSheet());
  // The popups of the bar take the menu look.
  for (QMenu* menu : bar.findChildren<QMenu*>()) apply(*menu);
}

void MenuStyler::apply(QMenu& menu) const { menu.setStyleSheet(menuStyleSheet()); }

}  // namespace ui::platform
