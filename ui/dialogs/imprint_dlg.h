// The imprint of the open title: the product family's logo (or, for a
// primary-school title, the line "Digitale Lehrermaterialien plus E-Book")
// above the title's imprint text. Esc or a click closes it; a click on the
// text's scroll corners does not; the wheel scrolls the text.
#pragma once

#include <QStringList>

#include "ui/platform/form.h"

class QLabel;

namespace ui::platform {
class HtmlText;
class ImageView;
class Panel;
}  // namespace ui::platform

namespace ui {

class TfrmDlgImpressum : public platform::Form {
  Q_OBJECT

 public:
  explicit TfrmDlgImpressum(QWidget* owner);

  // False: the label instead of the logo (primary-school titles).
  bool showLogo = true;

  platform::Panel* smPanel = nullptr;
  platform::ImageView* imgFerrolinLogo = nullptr;
  QLabel* lblGrundschule = nullptr;
  platform::HtmlText* htStaticImprint = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void formShow();
};

}  // namespace ui
