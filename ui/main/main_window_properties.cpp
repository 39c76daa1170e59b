// The preferences dialog and the properties dialogs of a title, of the open
// title's details, of a material and of a materials list.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTabWidget>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_found_item.h"
#include "catalog/model/materialien.h"
#include "catalog/model/projekt.h"
#include "catalog/sys/paths.h"
#include "catalog/user/data_module.h"
#include "ui/dialogs/preferences_dlg.h"
#include "ui/dialogs/properties_dlg.h"
#include "ui/main/main_window.h"
#include "ui/platform/std_text.h"

namespace ui {
namespace {

QString decodedOrEmpty(const std::string& stored) {
  // An empty stored path stays empty without being converted.
  return stored.empty() ? QString() : qs(catalog::sys::XMLPathToPath(stored));
}

// A stored position, or (for a coordinate of 0 or less) the centre of an area.
QPoint placeDialog(int left, int top, QSize size, const QRect& area) {
  // Example: an area of 1920 by 1080, a size of 400 by 300, left 0 and top 120 give (760, 120). A
  // dialog larger than the area is clamped to 0.
  return {left > 0 ? left : std::max(0, area.x() + (area.width() - size.width()) / 2),
          top > 0 ? top : std::max(0, area.y() + (area.height() - size.height()) / 2)};
}

QRect screenArea(const QWidget* w) {
  // Uses the widget's screen, or else the primary screen. With no screen at all, an area of 1024
  // by 768 is used.
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

catalog::sys::Bitmap24 toBitmap24(const QImage& image) {
  // In RGB32 each pixel is 0xffRRGGBB. The loop writes its bytes low first (blue, green, red) and
  // drops the top byte. Example: 0xff102030 gives 0x30, 0x20, 0x10.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  catalog::sys::Bitmap24 bitmap(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
    uint8_t* out = bitmap.row(y);
    for (int x = 0; x < rgb.width(); ++x, out += 3) {
      out[0] = uint8_t(in[x]);
      out[1] = uint8_t(in[x] >> 8);
      out[2] = uint8_t(in[x] >> 16);
    }
  }
  return bitmap;
}

}  // namespace

void TfrmMain::atnMainMenuExtrasEinstellungenExecute() {
  TfrmDlgUserPreferences dialog(this, catalog::dModule->userPreferences());
  dialog.showModal();
}

void TfrmMain::atnTAProjectPropertiesExecute(int titleIndex) {
  // Acts only in the title selection layout. The project may be missing, and the dialog receives
  // it as a null pointer.
  if (formLayout != TFormLayout::flTitleSelect) return;
  catalog::TLehrwerk* lw = titleAt(titleIndex);
  if (!lw) return;
  catalog::TFR2Projekt* projekt = catalog::dModule->fr2Projekte().getProjectByIndex(lw->projektIndex());
  if (projekt) projekt->setVirtualDBPath(catalog::dModule->virtualQdProductsDir());
  TfrmDlgProjectProperties dialog(this, *lw, projekt);
  // The dialog is centred horizontally on the main window and placed 40 px below its top.
  dialog.move(x() + (width() - dialog.width()) / 2, y() + 40);
  dialog.showModal();
}

void TfrmMain::atnMatPropertiesExecute(int itemIndex) {
  if (!lehrwerkDetailsSelected || !materialienSelected) return;
  catalog::TMatItem* item = materialienSelected->getMatItem(itemIndex);
  if (!item) return;
  catalog::TUserPrefrences& prefs = catalog::dModule->userPreferences();
  QString sourceTab, installFolder, thumbFolder;
  const bool hit = materialienSelected->typ() == catalog::TMatListType::mltSuchErgebnisse;
  if (hit) {
    // A search hit takes its folders from the list it was found in. A hit without a source list is
    // a book page, which only has a thumbnail folder, and only when it is a TMatFoundItem.
    if (const catalog::TMaterialien* source = item->parentList()) {
      sourceTab = qs(source->tabCaption());
      installFolder = decodedOrEmpty(source->dataPath());
      thumbFolder = decodedOrEmpty(source->thumbPathAbs());
    } else {
      sourceTab = QStringLiteral("- (Buch-Seite)");
      if (auto* found = dynamic_cast<catalog::TMatFoundItem*>(item)) thumbFolder = decodedOrEmpty(found->itemThumbPath());
    }
  } else {
    installFolder = decodedOrEmpty(materialienSelected->dataPath());
    thumbFolder = decodedOrEmpty(materialienSelected->thumbPathAbs());
  }
  const catalog::TViewMode mode = prefs.viewModeBook();
  // A grid size is passed only for an item without a rendered thumbnail. The dialog then also
  // makes a picture for the grid, which is used after the dialog closes.
  const QSize grid = item->thumbRendered() ? QSize() : QSize(catalog::TViewModeSetting::thumbWidth(mode),
                                                            catalog::TViewModeSetting::thumbHeight(mode));
  TfrmDlgMatProperties dialog(this, *item, installFolder, thumbFolder, hit, sourceTab, grid);
  dialog.move(placeDialog(prefs.dlgMatPropertiesLeft(), prefs.dlgMatPropertiesTop(), dialog.size(), screenArea(this)));
  dialog.setDetailsVisible(prefs.dlgMatPropertiesPrivate());
  // A stored tab index is used only while it lies within the dialog's page count.
  if (prefs.dlgMatPropertiesTabIdx() >= 0 && prefs.dlgMatPropertiesTabIdx() < dialog.pages->count())
    dialog.pages->setCurrentIndex(prefs.dlgMatPropertiesTabIdx());
  dialog.showModal();
  // Position, tab and details state are stored after the dialog closes, so the next dialog opens
  // the same way.
  prefs.setDlgMatPropertiesPrivate(dialog.detailsVisible());
  prefs.setDlgMatPropertiesLeft(dialog.x());
  prefs.setDlgMatPropertiesTop(dialog.y());
  prefs.setDlgMatPropertiesTabIdx(dialog.pages->currentIndex());
  // The picture made for the dialog serves the grid as well. The thumbnail
  // thread writes pictures only on the main thread, between messages.
  if (!item->thumbRendered() && !dialog.gridPicture().isNull() && materialienSelected) {
    // The picture is converted to 24-bit and handed to the item. The grid is then repainted to
    // show it.
    const catalog::sys::Bitmap24 bitmap = toBitmap24(dialog.gridPicture());
    item->setBmp(&bitmap);
    vdtMaterialien->update();
  }
}

void TfrmMain::atnMatListPropertiesExecute(int tag) {
  if (!lehrwerkSelected || !lehrwerkDetailsSelected) return;
  // A tag of -1 opens the details of the open title, which stores no dialog state.
  if (tag == -1) {
    TfrmDlgLehrwerkProperties dialog(this, qs(lehrwerkSelected->titel()), *lehrwerkDetailsSelected);
    dialog.showModal();
    return;
  }
  catalog::TMaterialien* list = lehrwerkDetailsSelected->getMaterialien(tag);
  if (!list) return;
  catalog::TUserPrefrences& prefs = catalog::dModule->userPreferences();
  // Debug counts are passed only for the list currently shown. Any other list gets -1 for both.
  const bool shown = list == materialienSelected;
  TfrmDlgMatListProperties dialog(this, list, shown ? debugProgressCount : -1, shown ? debugSkipCount : -1,
                                  catalog::dModule->virtualRivoDirExists(), catalog::dModule->virtualQdFDirExists());
  // Unlike the material dialog, this one is centred on the main window rather than on the screen.
  dialog.move(placeDialog(prefs.dlgMatListPropertiesLeft(), prefs.dlgMatListPropertiesTop(), dialog.size(), geometry()));
  dialog.setDetailsVisible(prefs.dlgMatListPropertiesPrivate());
  if (prefs.dlgMatListPropertiesTabIdx() >= 0 && prefs.dlgMatListPropertiesTabIdx() < dialog.pages->count())
    dialog.pages->setCurrentIndex(prefs.dlgMatListPropertiesTabIdx());
  dialog.showModal();
  prefs.setDlgMatListPropertiesLeft(dialog.x());
  prefs.setDlgMatListPropertiesTop(dialog.y());
  prefs.setDlgMatListPropertiesTabIdx(dialog.pages->currentIndex());
  prefs.setDlgMatListPropertiesPrivate(dialog.detailsVisible());
}

}  // namespace ui
