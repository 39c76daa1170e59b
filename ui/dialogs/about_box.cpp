/*
 * Builds the about dialog as a fixed 460 x 300 form whose panel holds a background image, name and
 * version labels, the credits text and two logo views. The background pixmap is painted once in
 * the constructor, but the image stays hidden until formShow, hooked to onShow, fills the version
 * label from verString, shows and lowers the background and hides both logo views. verString
 * therefore has to be set before the dialog is shown. A mouse button release on any of the six
 * filtered widgets, or any key release, sets the modal result to OK and closes the dialog.
 */
#include "ui/dialogs/about_box.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/panel.h"

namespace ui {
namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 300;

// The background: a soft gradient with the program's picture at the right.
QPixmap background() {
  // The pixmap is the dialog's exact size, so it covers it at (0, 0) without scaling; the gradient
  // runs diagonally from the top left to the bottom right corner.
  QPixmap pixmap(kWidth, kHeight);
  QPainter p(&pixmap);
  QLinearGradient gradient(0, 0, kWidth, kHeight);
  gradient.setColorAt(0, QColor(0x1E, 0x3A, 0x5F));
  gradient.setColorAt(1, QColor(0x3E, 0x6E, 0x9E));
  p.fillRect(pixmap.rect(), gradient);
  // When the resource cannot be loaded, only the gradient is drawn.
  const QPixmap logo(QStringLiteral(":/quendral/pictures/quendral.png"));
  if (!logo.isNull()) {
    p.setOpacity(0.9);
    // A 120 x 120 box: its left edge is at 460 - 150 = 310, so its right edge at 430 leaves 30 px
    // to the dialog's edge.
    p.drawPixmap(QRect(kWidth - 150, 24, 120, 120), logo);
  }
  return pixmap;
}

}  // namespace

TAboutBoxProgram::TAboutBoxProgram(QWidget* owner) : Form(owner) {
  setObjectName(QStringLiteral("AboutBoxProgram"));
  setWindowTitle(QStringLiteral("Info"));
  setFixedSize(kWidth, kHeight);
  setCentreOnShow(true);

  smPanelmain = new platform::Panel(this);
  smPanelmain->setObjectName(QStringLiteral("smPanelmain"));
  smPanelmain->setGeometry(rect());
  bgImage = new platform::ImageView(smPanelmain);
  bgImage->setObjectName(QStringLiteral("bgImage"));
  bgImage->setGeometry(rect());
  bgImage->setPicture(background());
  // It stays hidden until formShow shows it and places it behind the labels.
  bgImage->hide();

  ProductName = new QLabel(QStringLiteral("Quendral 2.0"), smPanelmain);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  QFont nameFont(QStringLiteral("Arial"));
  nameFont.setPointSize(22);
  nameFont.setBold(true);
  ProductName->setFont(nameFont);
  ProductName->setStyleSheet(QStringLiteral("color: white;"));
  ProductName->setGeometry(28, 40, 280, 44);

  Version = new QLabel(smPanelmain);
  Version->setObjectName(QStringLiteral("Version"));
  QFont versionFont(QStringLiteral("Arial"));
  versionFont.setPointSize(10);
  Version->setFont(versionFont);
  Version->setStyleSheet(QStringLiteral("color: #dde6ef;"));
  Version->setGeometry(30, 88, 280, 22);

  htCredits = new platform::HtmlText(smPanelmain);
  htCredits->setObjectName(QStringLiteral("htCredits"));
  htCredits->setTextColor(QColor(0xE8, 0xEE, 0xF4));
  htCredits->setLinkColor(Qt::white);
  htCredits->setLines({
      QStringLiteral("Digitale Begleiter zu Schulbüchern für Lehrerinnen und Lehrer.<br/>"),
      QStringLiteral("<br/>Buchseiten werden mit der programmeigenen PDF-Darstellung gezeigt.<br/>"),
      QStringLiteral("Verwendet Qt 6 (LGPL 3), libjpeg-turbo, zlib, OpenJPEG, libpng, libtiff, lcms2,"),
      QStringLiteral("FreeType, fontconfig, Cairo und pixman unter ihren freien Lizenzen.<br/>"),
      QStringLiteral("<br/>Einzelheiten stehen in der Datei NOTICE des Programms."),
  });
  // Margins of 28 px on each side give a width of 460 - 56 = 404; a height of 300 - 150 = 150 puts
  // the bottom edge at 280, 20 px above the dialog's bottom.
  htCredits->setGeometry(28, 130, kWidth - 56, kHeight - 150);

  imgLogoKelvanor = new platform::ImageView(smPanelmain);
  imgLogoKelvanor->setObjectName(QStringLiteral("imgLogoKelvanor"));
  imgLogoTramwick = new platform::ImageView(smPanelmain);
  imgLogoTramwick->setObjectName(QStringLiteral("imgLogoTramwick"));

  // The logo views are not in this list, so a release over them does not close the dialog.
  for (QWidget* w : std::initializer_list<QWidget*>{this, smPanelmain, bgImage, ProductName, Version, htCredits})
    w->installEventFilter(this);
  onShow = [this] { formShow(); };
  onKeyUp = [this](QKeyEvent&) {
    setModalResult(mrOk);
    close();
    return true;
  };
}

void TAboutBoxProgram::formShow() {
  Version->setText(QStringLiteral("Version ") + verString);
  bgImage->show();
  // lower() puts the image beneath every sibling on the panel, so the labels and credits stay
  // visible over it.
  bgImage->lower();
  imgLogoKelvanor->hide();
  imgLogoTramwick->hide();
}

bool TAboutBoxProgram::eventFilter(QObject* watched, QEvent* event) {
  // A release of any mouse button ends the dialog; returning true keeps the event from the watched
  // widget.
  if (event->type() == QEvent::MouseButtonRelease) {
    setModalResult(mrOk);
    close();
    return true;
  }
  return Form::eventFilter(watched, event);
}

}  // namespace ui
