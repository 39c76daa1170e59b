/*
 * Shows a fixed-size, centred imprint window: a white-to-grey panel filling the window holds a
 * logo drawn in code, a hidden replacement label and a scrolling HTML text. The constructor builds
 * the widgets and hooks the form's show, key and wheel callbacks. formShow then swaps the logo for
 * the label when showLogo has been cleared, so that flag must be set before the window is shown.
 * An event filter on every child closes the window on any mouse release, except one over the
 * text's scroll corners.
 */
#include "ui/dialogs/imprint_dlg.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/platform/application.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/panel.h"

namespace ui {
namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 440;
// The corner squares of the text that belong to its scroll arrows.
constexpr int kCorner = 10;
// Pixels the text moves per wheel notch, in either direction.
constexpr int kWheelStep = 20;

// Paints the logo at the exact size of the image view it fills, 220 by 56: a blue rounded square
// with three white strokes, and the product name in bold blue to its right, on a transparent
// ground.
QPixmap familyLogo() {
  QPixmap pixmap(220, 56);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1E, 0x5A, 0x9E));
  p.drawRoundedRect(QRectF(2, 6, 44, 44), 10, 10);
  p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(14, 18), QPointF(14, 38));
  p.drawLine(QPointF(14, 18), QPointF(32, 18));
  p.drawLine(QPointF(14, 28), QPointF(28, 28));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(24);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(0x1E, 0x5A, 0x9E));
  p.drawText(QRect(56, 0, 164, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ferrolin 2.0"));
  return pixmap;
}

}  // namespace

TfrmDlgImpressum::TfrmDlgImpressum(QWidget* owner) : Form(owner) {
  setObjectName(QStringLiteral("frmDlgImpressum"));
  setWindowTitle(QStringLiteral("Impressum"));
  setFixedSize(kWidth, kHeight);
  setCentreOnShow(true);

  smPanel = new platform::Panel(this);
  smPanel->setObjectName(QStringLiteral("smPanel"));
  smPanel->setColor(Qt::white);
  smPanel->setColorTo(QColor(0xEE, 0xEE, 0xEE));
  smPanel->setGeometry(rect());
  imgFerrolinLogo = new platform::ImageView(smPanel);
  imgFerrolinLogo->setObjectName(QStringLiteral("imgFerrolinLogo"));
  imgFerrolinLogo->setPicture(familyLogo());
  imgFerrolinLogo->setGeometry(24, 18, 220, 56);
  // Placed over the logo's area and kept hidden until formShow decides that it replaces the logo.
  lblGrundschule = new QLabel(QStringLiteral("Digitale Lehrermaterialien plus E-Book"), smPanel);
  lblGrundschule->setObjectName(QStringLiteral("lblGrundschule"));
  lblGrundschule->setGeometry(24, 24, kWidth - 48, 40);
  lblGrundschule->hide();
  htStaticImprint = new platform::HtmlText(smPanel);
  htStaticImprint->setObjectName(QStringLiteral("htStaticImprint"));
  htStaticImprint->setAutoScroll(true);
  htStaticImprint->setGeometry(24, 90, kWidth - 48, kHeight - 110);

  // Mouse releases on the panel or any of these children reach eventFilter; the panel covers the
  // whole window, so a click anywhere closes it.
  for (QWidget* w : std::initializer_list<QWidget*>{smPanel, imgFerrolinLogo, lblGrundschule, htStaticImprint})
    w->installEventFilter(this);
  onShow = [this] { formShow(); };
  onKeyDown = [this](QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape) return false;
    setModalResult(mrCancel);
    close();
    return true;
  };
  // Over the form itself the wheel is left to the form. Elsewhere a notch down (negative delta)
  // adds 20 to the offset, and a notch up takes 20 off, never going below 0.
  onMouseWheel = [this](const WheelInfo& wheel) {
    if (wheel.widgetAtPointer == this) return false;
    const int offset = htStaticImprint->scrollOffset();
    htStaticImprint->setScrollOffset(wheel.delta < 0 ? offset + kWheelStep : std::max(0, offset - kWheelStep));
    return true;
  };
}

void TfrmDlgImpressum::formShow() {
  // With the logo shown nothing changes. Otherwise the label takes its place, in "DruckschriftQZ
  // Mtg" when that family is installed and in Arial otherwise, at 14 points.
  if (showLogo) return;
  imgFerrolinLogo->hide();
  QFont font(platform::Application::hasFontFamily(QStringLiteral("DruckschriftQZ Mtg")) ? QStringLiteral("DruckschriftQZ Mtg")
                                                                                         : QStringLiteral("Arial"));
  font.setPointSize(14);
  lblGrundschule->setFont(font);
  lblGrundschule->show();
}

bool TfrmDlgImpressum::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == htStaticImprint) {
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      const int right = htStaticImprint->width();
      // The text is 472 by 330 pixels, so the corners are x from 462 on with y below 10, or with y
      // from 320 on. Releases there go on to the text's scroll arrows and leave the window open.
      const bool topCorner = pos.x() >= right - kCorner && pos.y() < kCorner;
      const bool bottomCorner = pos.x() >= right - kCorner && pos.y() >= htStaticImprint->height() - kCorner;
      if (topCorner || bottomCorner) return Form::eventFilter(watched, event);
    }
    // Any other release closes the window with Ok, while Esc closes it with Cancel.
    setModalResult(mrOk);
    close();
    return true;
  }
  return Form::eventFilter(watched, event);
}

}  // namespace ui
