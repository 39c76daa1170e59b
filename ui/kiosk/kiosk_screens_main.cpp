// Pictures of the presentation view for looking at it: a page with every
// kind of drawing (some of them selected, a note open), with the tool bar
// docked at each edge and at the zoom 50 %, and the question that comes when
// the drawings cannot be written on leaving the page (before and after its
// "Details" link), and the box over the view for a drawing file that cannot
// be read (before and after "Details"), written as PNG files.
//
//   quendral-kiosk-screens OUTDIR [PAGE.pdf]
//
// Without a PDF the page is an empty A4 page with an inch grid. Run under a
// display (for example xvfb-run -s "-screen 0 1280x800x24").
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include "catalog/model/page_info.h"
#include "catalog/sys/paths.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/kiosk/kiosk_form.h"
#include "ui/kiosk/kiosk_test_util.h"
#include "ui/kiosk/note_panel.h"
#include "ui/kiosk/user_page_attached_elements.h"
#include "ui/platform/application.h"
#include "ui/platform/html_text.h"
#include "ui/platform/modal_host.h"

namespace {

void settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// One drawing of each kind, placed relative to the picture's width.
void drawEverything(ui::TfrmKiosk& k) {
  ui::TUserPageAttachedElements& list = *k.elemente();
  const int w = k.interaction().shownPicture().width();
  const int h = std::min(k.interaction().shownPicture().height(), k.panelKiosk->height());
  const auto at = [w](double f) { return int(std::lround(w * f)); };
  const auto down = [h](double f) { return int(std::lround(h * f)); };
  using ui::WinColor;
  // The first drawing goes through the mouse, as a teacher draws it: the
  // buttons that need drawings on the page come on.
  ui::KioskInteraction& mouse = k.interaction();
  mouse.selectItem(1);
  mouse.press(at(0.08), down(0.06), Qt::LeftButton, Qt::NoModifier);
  mouse.move(at(0.23), down(0.15), Qt::LeftButton, Qt::NoModifier);
  mouse.move(at(0.38), down(0.24), Qt::LeftButton, Qt::NoModifier);
  mouse.release(at(0.38), down(0.24), Qt::LeftButton);
  auto* filled = list.addRectangle();
  filled->setLeft(at(0.5)), filled->setTop(down(0.06)), filled->setWidth(at(0.3)), filled->setHeight(down(0.18));
  filled->setBorderColor(WinColor{0xFF0000});
  filled->setFillColor(WinColor{0x00FFFF});
  filled->setBorderWidth(ui::TWidgetLineWidthValue::wlwMediumLine);
  filled->setMarked(true);
  auto* ellipse = list.addEllipse();
  ellipse->setLeft(at(0.08)), ellipse->setTop(down(0.3)), ellipse->setWidth(at(0.3)), ellipse->setHeight(down(0.22));
  ellipse->setBorderColor(WinColor{0x008000});
  ellipse->setBorderWidth(ui::TWidgetLineWidthValue::wlwThickLine);
  ellipse->setMarked(true);
  auto* marker = list.addTextMarker();
  marker->setLeft(at(0.5)), marker->setTop(down(0.32)), marker->setLineLength(at(0.35));
  marker->setFillColor(WinColor{0x00FFFF});
  auto* marked = list.addTextMarker();
  marked->setLeft(at(0.5)), marked->setTop(down(0.42)), marked->setLineLength(at(0.25));
  marked->setFillColor(WinColor{0x00FF00});
  marked->setStrokeWidth(ui::TWidgetLineWidthValue::wlwThickLine);
  marked->setMarked(true);
  auto* line = list.addLine();
  line->setStartPoint({at(0.1), down(0.6)});
  line->setEndPoint({at(0.4), down(0.72)});
  line->setLineColor(WinColor{0xFF0000});
  line->setStrokeWidth(ui::TWidgetLineWidthValue::wlwMediumLine);
  auto* markedLine = list.addLine();
  markedLine->setStartPoint({at(0.1), down(0.8)});
  markedLine->setEndPoint({at(0.4), down(0.8)});
  markedLine->setMarked(true);
  auto* pen = list.addPolygon();
  for (int i = 0; i <= 60; ++i)
    pen->addPoint(at(0.5) + at(0.35) * i / 60, down(0.58) + int(std::lround(down(0.05) * std::sin(i / 6.0))));
  pen->setLineColor(WinColor{0xFF00FF});
  pen->setStrokeWidth(ui::TWidgetLineWidthValue::wlwMediumLine);
  auto* straight = list.addPolygon();
  straight->addPoint(at(0.5), down(0.7));
  straight->addPoint(at(0.85), down(0.7));
  straight->setStrokeWidth(ui::TWidgetLineWidthValue::wlwThickLine);
  straight->setLineColor(WinColor{0xC0DCC0});
  straight->setMarked(true);
  auto* note = list.addNotiz();
  note->setLeft(at(0.45)), note->setTop(down(0.82));
  note->setText({"Hausaufgabe: Seite 12", "Nr. 3 und 4 <wichtig> & bis Freitag"});
  auto* open = list.addNotiz();
  open->setLeft(at(0.52)), open->setTop(down(0.82));
  open->setText({"Diese Notiz ist offen."});
  k.setKioskTool(ui::TWerkzeug::wzSelect);
  k.redraw();
}

// A left click on the "details" link of a box's message, as the mouse sends
// it; false when the message shows no such link.
bool clickDetails(ui::TfrmHtmlBoxLinux& box) {
  ui::platform::HtmlText* text = box.messageText;
  const std::optional<QPoint> link = text->anchorPoint(QStringLiteral("details"));
  if (!link) return false;
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(*link), QPointF(text->mapToGlobal(*link)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(text, &event);
  }
  return true;
}

// The view opened on a page whose drawing file cannot be read (here: too
// large to be read): the box that tells it over the view, and the box with
// its details opened. Gives the number of pictures written.
int drawingFileUnreadable(const std::string& out, catalog::TPageList& list, const std::string& pages,
                          bool realPage) {
  const std::string folder = out + "/home-unreadable/.local/share/Brakenhold Dadarovevereraza/Quendral 2.0";
  const std::string guid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
  const std::string file = folder + "/qv2UserElement_" + guid + "_001.xml";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  catalog::sys::writeFileAtomic(file, "<data>");
  std::filesystem::resize_file(file, ui::TUserPageAttachedElements::kMaxFileBytes + 1, ignored);

  ui::TfrmKiosk view;
  view.setPersonalFilesFolder(folder);
  view.setLwGUID(guid);
  view.lehrwerkTitel = QStringLiteral("Sachunterricht 3");
  view.pageList = &list;
  view.setActivePage(list.getSeiteExact(1));
  view.imageLoadingPath = pages;
  if (!realPage) view.rendererFactory = [] { return std::make_unique<ui::kiosk_testing::FakePageRenderer>(); };
  view.setWindowState(Qt::WindowFullScreen);
  int written = 0;
  bool told = false;
  ui::platform::ModalHost picture([&](ui::platform::Form& form) {
    auto* box = dynamic_cast<ui::TfrmMessageDlgLinux*>(&form);
    if (box) {
      told = true;
      settle();
      // The view with the box where it stands on the screen.
      QImage screen = view.grab().toImage();
      QPainter painter(&screen);
      painter.drawPixmap(box->geometry().topLeft() - view.geometry().topLeft(), box->grab());
      painter.end();
      const std::string over = out + "/kiosk-drawings-unreadable.png";
      if (screen.save(QString::fromStdString(over))) ++written;
      std::printf("%s\n", over.c_str());
      if (clickDetails(*box)) {
        settle();
        const std::string details = out + "/kiosk-drawings-unreadable-details.png";
        if (box->grab().save(QString::fromStdString(details))) ++written;
        std::printf("%s\n", details.c_str());
      }
    }
    form.setModalResult(ui::platform::Form::mrOk);
  });
  view.show();
  for (int i = 0; i < 10 && !told; ++i) settle();
  view.close();
  std::filesystem::remove(file, ignored);
  if (!told) std::fprintf(stderr, "no box told of the unreadable drawing file\n");
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quendral-kiosk-screens OUTDIR [PAGE.pdf]\n");
    return 2;
  }
  int qtArgc = 1;
  ui::platform::Application app(qtArgc, argv);
  const std::string out = argv[1];
  std::filesystem::create_directories(out);
  const std::string pages = out + "/pages/";
  std::filesystem::create_directories(pages);
  const bool realPage = argc > 2;
  if (realPage)
    std::filesystem::copy_file(argv[2], pages + "001.pdf", std::filesystem::copy_options::overwrite_existing);
  else
    catalog::sys::writeFileAtomic(pages + "001.pdf", ui::kiosk_testing::onePagePdf(595.28, 841.89));

  catalog::TPageList list;
  auto page = std::make_unique<catalog::TPageInfo>(1);
  page->setFileNameHiRes("001.pdf");
  page->setDoppelSeite(false);
  catalog::TPageInfo* first = page.get();
  list.add(std::move(page));

  ui::TfrmKiosk k;
  k.setLwGUID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
  k.lehrwerkTitel = QStringLiteral("Sachunterricht 3");
  k.pageList = &list;
  k.setActivePage(first);
  k.imageLoadingPath = pages;
  if (!realPage) k.rendererFactory = [] { return std::make_unique<ui::kiosk_testing::FakePageRenderer>(); };
  k.setWindowState(Qt::WindowFullScreen);
  k.show();
  settle();
  if (!k.elemente()) {
    std::fprintf(stderr, "the page was not rendered\n");
    return 1;
  }
  drawEverything(k);
  k.statusbar->show();
  int written = 0;
  const struct {
    ui::TKToolBarPosition position;
    const char* name;
  } docks[] = {{ui::TKToolBarPosition::tbpTop, "top"},
               {ui::TKToolBarPosition::tbpRight, "right"},
               {ui::TKToolBarPosition::tbpBottom, "bottom"},
               {ui::TKToolBarPosition::tbpLeft, "left"}};
  for (const auto& dock : docks) {
    k.setToolbarPos(dock.position);
    // A change of the tool bar's side renders the page anew: the note is
    // opened again on the new picture.
    for (int i = 0; i < k.elemente()->annotationCount(); ++i)
      if (k.elemente()->getNotiz(i)->text().size() == 1) k.openNoteEditor(*k.elemente()->getNotiz(i));
    settle();
    const std::string file = out + "/kiosk-" + dock.name + ".png";
    if (k.grab().save(QString::fromStdString(file))) ++written;
    std::printf("%s\n", file.c_str());
  }
  // The drawings at another zoom: the page smaller than the screen.
  k.closeNoteEditor();
  k.setToolbarPos(ui::TKToolBarPosition::tbpTop);
  k.cmbZoom->setCurrentIndex(int(ui::TfrmKiosk::zoomItems().indexOf(QStringLiteral("50%"))));
  settle();
  const std::string zoomed = out + "/kiosk-zoom-50.png";
  if (k.grab().save(QString::fromStdString(zoomed))) ++written;
  std::printf("%s\n", zoomed.c_str());
  // The user's folder, at its usual place under OUTDIR, read-only: closing
  // the view cannot write the drawings, and asks. The pictures: the
  // question, and the question with its details opened; the teacher stays
  // on the page. (Root writes into a read-only folder: run as a user, or
  // make the folder immutable beforehand.)
  const std::string readOnly = out + "/home/.local/share/Brakenhold Dadarovevereraza/Quendral 2.0";
  std::error_code ignored;
  std::filesystem::create_directories(readOnly, ignored);
  std::filesystem::permissions(readOnly,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                   std::filesystem::perms::group_read | std::filesystem::perms::group_exec,
                               ignored);
  k.setPersonalFilesFolder(readOnly);
  {
    ui::platform::ModalHost picture([&](ui::platform::Form& form) {
      auto* box = dynamic_cast<ui::TfrmConfirmDlgLinux*>(&form);
      if (box) {
        settle();
        const std::string asked = out + "/kiosk-save-failed.png";
        if (box->grab().save(QString::fromStdString(asked))) ++written;
        std::printf("%s\n", asked.c_str());
        if (clickDetails(*box)) {
          settle();
          const std::string details = out + "/kiosk-save-failed-details.png";
          if (box->grab().save(QString::fromStdString(details))) ++written;
          std::printf("%s\n", details.c_str());
        }
      }
      form.setModalResult(ui::platform::Form::mrCancel);
    });
    k.gBtnClose->click();
  }
  // Still on the page when the question was asked; a folder that could be
  // written after all let the view close.
  if (k.elemente()) {
    k.elemente()->clear();
    k.elemente()->setUnchanged();
  }
  k.close();
  written += drawingFileUnreadable(out, list, pages, realPage);
  if (written != 9) std::fprintf(stderr, "%d of 9 pictures written\n", written);
  return written == 9 ? 0 : 1;
}
