// quendral-screens: opens the main window on a catalog folder and saves
// pictures of what a teacher sees, for looking at the layouts by eye:
//   quendral-screens SCANFOLDER OUTFOLDER [WIDTH HEIGHT]
// For every installed title: the layout with a chapter selected, the page
// preview of a chapter's opening page (and its presentation view where the
// layout offers one), and the materials grid in each view mode; message
// boxes on the way (a title that does not load) as box-NN. The user's
// folder is a temporary one, so no preferences are touched.
#include <cstdio>
#include <memory>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/page_info.h"
#include "catalog/threads/thumb_thread.h"
#include "catalog/user/data_module.h"
#include "ui/main/catalog_text_painter.h"
#include "ui/main/main_window.h"
#include "ui/main/sandbox_data_module.h"
#include "ui/platform/application.h"
#include "ui/platform/form.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/tab_control.h"
#include "ui/platform/smooth_button.h"

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) QTest::qWait(20);
}

void save(QWidget& window, const QString& folder, const QString& name) {
  settle();
  const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  if (!window.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  else std::printf("%s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
  ui::platform::Application app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: quendral-screens SCANFOLDER OUTFOLDER [WIDTH HEIGHT]\n");
    return 2;
  }
  const QString out = args[2];
  QDir().mkpath(out);
  const int width = args.size() > 4 ? args[3].toInt() : 1600;
  const int height = args.size() > 4 ? args[4].toInt() : 1000;

  QTemporaryDir home;
  ui::installCatalogTextPainter();
  ui::SandboxDataModule sandbox(home.path().toStdString(), {args[1].toStdString()}, true);
  catalog::TdModule* module = &sandbox.module();
  {
    ui::TfrmMain window;
    window.setBounds(QRect(0, 0, width, height));
    window.show();
    save(window, out, QStringLiteral("00-titles"));
    // Message boxes (a title that does not load) are pictured and answered.
    int boxes = 0;
    ui::platform::ModalHost answer([&](ui::platform::Form& form) {
      save(form, out, QStringLiteral("box-%1").arg(++boxes, 2, 10, QLatin1Char('0')));
      form.setModalResult(ui::platform::Form::mrOk);
    });
    catalog::TLehrwerke& titles = module->fr2Projekte().lehrwerke();
    for (int i = 0; i < titles.count(); ++i) {
      catalog::TLehrwerk* title = titles.getLehrwerk(i);
      if (!title || !title->isInstalled()) continue;
      window.openLehrwerk(i);
      if (!window.lehrwerkSelected) continue;
      const QString stem = QStringLiteral("%1-%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(
          QString::fromStdString(title->titel()).section(QLatin1Char(' '), 0, 0).toLower());
      save(window, out, stem + QStringLiteral("-a-front"));
      // A chapter below the first top-level one.
      ui::platform::VirtualNode* chapter = window.vdtInhalt->rootCount() > 0 ? window.vdtInhalt->root(0) : nullptr;
      if (chapter && chapter->childCount() > 2) chapter = chapter->child(2);
      if (chapter && chapter->childCount() > 0) chapter = chapter->child(0);
      window.selectChapter(chapter);
      save(window, out, stem + QStringLiteral("-b-chapter"));
      // The first chapter's opening page, with its photo.
      if (catalog::TPageInfo* opener = window.lehrwerkDetailsSelected->pageInfos().getSeiteExact(2)) {
        window.gotoSeite(opener);
        save(window, out, stem + QStringLiteral("-b-page2"));
        // The presentation view of that page, where the layout offers it.
        if (window.atnLWShowKiosk->isEnabled()) {
          ui::platform::ModalHost picture([&](ui::platform::Form& kiosk) {
            save(kiosk, out, stem + QStringLiteral("-e-presentation"));
            kiosk.close();
          });
          window.atnLWShowKiosk->execute();
        }
      }
      // The materials of a whole top-level chapter.
      if (window.vdtInhalt->rootCount() > 0) window.selectChapter(window.vdtInhalt->root(0));
      for (auto [mode, name] : {std::pair{window.atnViewModeSmall, "small"}, std::pair{window.atnViewModeMedium, "medium"},
                                std::pair{window.atnViewModeBig, "big"}, std::pair{window.atnViewModeDetails, "details"}}) {
        if (window.formLayout == ui::TFormLayout::flOderlinGrundschule) {
          if (!window.materialienBtns.empty()) window.materialienBtns.front()->click();
        } else if (window.pgcLWMaubrechtOderlinRight->isVisible()) {
          window.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
        } else {
          window.pgcLWTramwickRight->setActiveIndex(1, true);
        }
        mode->setEnabled(true);
        mode->execute();
        // The thumbnails arrive from their thread.
        for (int wait = 0; wait < 100 && window.thumbThread && !window.thumbThread->done(); ++wait) QTest::qWait(20);
        save(window, out, stem + QStringLiteral("-c-grid-") + QString::fromLatin1(name));
      }
      window.showRightContent(-1);
      if (window.formLayout == ui::TFormLayout::flTramwick) {
        // This layout has no extras view.
        window.switchToTitleSelect();
        continue;
      }
      window.setInhaltVisible(false);
      if (window.vdtZusatz->rootCount() > 0) {
        ui::platform::VirtualNode* node = window.vdtZusatz->root(0);
        if (node->childCount() > 0) node = node->child(0);
        window.vdtZusatz->setFocusedNode(node, -1, true);
      }
      save(window, out, stem + QStringLiteral("-d-extras"));
      window.setInhaltVisible(true);
      window.switchToTitleSelect();
    }
  }
  return 0;
}
