// The about dialog ("Info"): the program's name and version over a
// background picture, with the licence and credits lines. A click anywhere
// or the release of any key closes it.
#pragma once

#include "ui/platform/form.h"

class QLabel;

namespace ui::platform {
class HtmlText;
class ImageView;
class Panel;
}  // namespace ui::platform

namespace ui {

class TAboutBoxProgram : public platform::Form {
  Q_OBJECT

 public:
  explicit TAboutBoxProgram(QWidget* owner);

  // Shown after "Version " when the dialog appears.
  QString verString;
  bool isDebug = false;
  bool defaultVendor = true;

  platform::Panel* smPanelmain = nullptr;
  platform::ImageView* bgImage = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  platform::HtmlText* htCredits = nullptr;
  platform::ImageView* imgLogoKelvanor = nullptr;
  platform::ImageView* imgLogoTramwick = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void formShow();
};

}  // namespace ui
