// The presentation view on the demo catalog's primary-school title: 30 page
// turns at a screen of 1920 x 1080 (each turn loads the page's PDF, renders
// it at the zoom the view starts with, "Seitenbreite", reads the page's
// drawing file and draws its elements), beside pdftoppm rendering the same
// pages at the same resolution, both on one core; and the first page shown
// when the title is opened, once, before anything is warm. Goal: a page
// turn under 100 ms and at most pdftoppm's time.
//
//   presentation [turns [picture.png]]
//
// With a picture file the last page shown, with its drawings, is written
// there as PNG, to look at what was measured.
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/catalog_bench_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/page_info.h"
#include "catalog/sys/paths.h"
#include "catalog/user/data_module.h"
#include "tools/demo/demo_catalog.h"
#include "ui/main/sandbox_data_module.h"
#include "ui/kiosk/kiosk_form.h"
#include "ui/kiosk/kiosk_open.h"
#include "ui/kiosk/user_page_attached_elements.h"
#include "ui/platform/application.h"
#include "ui/renderers/pdf_renderer.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// A teacher's drawings on a page: boxes, a marker, lines, a pen stroke of
// 200 points and a note, written as the page's drawing file.
bool writeDrawings(const std::string& folder, const std::string& guid, const catalog::TPageInfo& page) {
  ui::TUserPageAttachedElements list(210, 297, kScreenWidth, kScreenHeight);
  list.setDocumentPixelDimentions(1000, 1414);
  for (int i = 0; i < 3; ++i) {
    auto* r = list.addRectangle();
    r->setLeft(80 + i * 250), r->setTop(100), r->setWidth(200), r->setHeight(120);
    r->setBorderColor(ui::kRed);
    r->setBorderWidth(ui::TWidgetLineWidthValue::wlwMediumLine);
  }
  auto* e = list.addEllipse();
  e->setLeft(300), e->setTop(400), e->setWidth(300), e->setHeight(200);
  e->setFillColor(ui::WinColor{0x00FFFF});
  for (int i = 0; i < 4; ++i) {
    auto* m = list.addTextMarker();
    m->setLeft(100), m->setTop(700 + i * 40), m->setLineLength(700);
    m->setFillColor(ui::WinColor{0x00FFFF});
  }
  for (int i = 0; i < 3; ++i) {
    auto* l = list.addLine();
    l->setStartPoint({100, 1000 + i * 30});
    l->setEndPoint({900, 1100 + i * 30});
    l->setLineColor(ui::WinColor{0xFF0000});
  }
  auto* pen = list.addPolygon();
  for (int i = 0; i < 200; ++i) pen->addPoint(100 + i * 4, 1250 + int(std::lround(40 * std::sin(i / 10.0))));
  pen->setStrokeWidth(ui::TWidgetLineWidthValue::wlwMediumLine);
  auto* note = list.addNotiz();
  note->setLeft(900), note->setTop(60);
  note->setText({"Hausaufgabe", "Seite 12, Nr. 3"});
  const int number = page.seitenNummer();
  list.setXmlPath(folder);
  list.setXmlFileName("qv2UserElement_" + ui::userFileNameOf(guid, &number));
  return list.saveToFile().ok;
}

// Processor time of this process, and of its finished children, in ms:
// on a busy machine these vary far less than the wall clock.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double childrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& v) { return v.tv_sec * 1e3 + v.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  sched_setaffinity(0, sizeof one, &one);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  ui::platform::Application app(qtArgc, argv);

  bench::TempDir dir;
  std::string error;
  if (!demo::writeDemoCatalog(dir.path("demo"), &error)) {
    std::fprintf(stderr, "demo catalog not written: %s\n", error.c_str());
    return 1;
  }
  ui::SandboxDataModule sandbox(dir.path("home"), {dir.path("demo/products")});
  catalog::TdModule* module = &sandbox.module();

  // The primary-school title, whose pages open in the presentation view.
  module->fr2Projekte().scanDirectories();
  catalog::TLehrwerk* title = nullptr;
  catalog::TLehrwerke& titles = module->fr2Projekte().lehrwerke();
  for (int i = 0; i < titles.count() && !title; ++i) {
    catalog::TLehrwerk* lw = titles.getLehrwerk(i);
    if (lw && lw->isInstalled() && lw->loadDetails() == 0 && lw->details() &&
        lw->details()->layout() == catalog::TLehrwerkLayout::llOderlinGrundschule)
      title = lw;
  }
  if (!title) {
    std::fprintf(stderr, "no primary-school title in the demo catalog\n");
    return 1;
  }
  catalog::TLehrwerkDetails& details = *title->details();
  catalog::TPageList& pages = details.pageInfos();
  const std::string userFolder = module->userFolder();
  catalog::sys::forceDirectories(userFolder);
  for (int i = 0; i < pages.count(); ++i)
    if (!writeDrawings(userFolder, details.GUID(), *pages.pageInfoFromIndex(i))) {
      std::fprintf(stderr, "drawing files not written\n");
      return 1;
    }

  ui::TfrmKiosk kiosk;
  kiosk.setScreenSize(QSize(kScreenWidth, kScreenHeight));
  kiosk.setPersonalFilesFolder(userFolder);
  kiosk.setLwGUID(details.GUID());
  kiosk.lehrwerkTitel = QString::fromStdString(title->titel());
  kiosk.pageList = &pages;
  // The first page of the title just opened: nothing of the engine is
  // warm yet (fonts, tables, caches), beside the warm page turns below.
  const auto firstStart = bench::Clock::now();
  const double firstCpuStart = processCpuMs();
  kiosk.setActivePage(pages.pageInfoFromIndex(0));
  kiosk.imageLoadingPath = ui::pageFilesFolder(details);
  kiosk.show();
  const double firstCpuMs = processCpuMs() - firstCpuStart, firstMs = bench::msSince(firstStart);

  std::vector<double> turnMs, turnCpuMs;
  std::vector<std::string> files;
  int direction = 1;
  bool drawn = true;
  for (int t = 0; t < turns; ++t) {
    const int index = pages.indexOf(kiosk.activePage());
    if (!pages.pageInfoFromIndex(index + direction)) direction = -direction;
    const auto t0 = bench::Clock::now();
    const double c0 = processCpuMs();
    kiosk.changePage(direction);
    turnCpuMs.push_back(processCpuMs() - c0);
    turnMs.push_back(bench::msSince(t0));
    drawn = drawn && kiosk.elemente() && kiosk.elemente()->totalCount() == 13;
    files.push_back(catalog::sys::joinPath(kiosk.imageLoadingPath, kiosk.activePage()->fileNameHiRes()));
  }
  const QSize render = kiosk.renderSize();
  const double zoom = ui::TPDFRenderer::zoomOf(QStringLiteral("Seitenbreite"), 210, 297, render.width(), render.height());
  const int dpi = int(ui::TPDFRenderer::resolutionOf(zoom));
  const QSize picture = kiosk.interaction().shownPicture().size();
  if (argc > 2 && !kiosk.interaction().shownPicture().save(QString::fromLocal8Bit(argv[2])))
    std::fprintf(stderr, "%s not written\n", argv[2]);
  kiosk.close();

  // The same pages through the page renderer alone: what the view adds is
  // the difference.
  std::vector<double> renderMs, renderCpuMs;
  int rendered = 0;
  for (const std::string& file : files) {
    const auto t0 = bench::Clock::now();
    const double c0 = processCpuMs();
    ui::TPDFRenderer renderer;
    renderer.setDestWidth(render.width());
    renderer.setDestHeight(render.height());
    QImage page;
    if (renderer.loadFromFile(QString::fromStdString(file)) == 1) renderer.renderPage(&page, QStringLiteral("Seitenbreite"));
    renderCpuMs.push_back(processCpuMs() - c0);
    renderMs.push_back(bench::msSince(t0));
    rendered += page.width() == picture.width() ? 1 : 0;
  }

  int result = 0;
  std::vector<double> peerMs, peerCpuMs;
  for (const std::string& file : files) {
    const std::string command =
        "pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + file + "' '" + dir.path("peer") + "'";
    const auto t0 = bench::Clock::now();
    const double c0 = childrenCpuMs();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "pdftoppm failed\n");
      result = 1;
      break;
    }
    peerMs.push_back(bench::msSince(t0));
    peerCpuMs.push_back(childrenCpuMs() - c0);
  }
  const bench::Times ours = bench::summarize(turnMs), oursCpu = bench::summarize(turnCpuMs);
  const bench::Times alone = bench::summarize(renderMs), aloneCpu = bench::summarize(renderCpuMs);
  std::printf("screen %dx%d, page picture %dx%d at %d dpi, %d page turns with 13 drawings each\n", kScreenWidth,
              kScreenHeight, picture.width(), picture.height(), dpi, turns);
  std::printf("medians in ms (processor time; wall clock in brackets)\n");
  std::printf("first page, title opened:%7.1f  [%7.1f]  (once, cold)\n", firstCpuMs, firstMs);
  std::printf("page turn (own engine):  %7.1f  [%7.1f]%s\n", oursCpu.median, ours.median,
              drawn ? "" : "  [pages or drawings missing]");
  std::printf("page renderer alone:     %7.1f  [%7.1f]%s\n", aloneCpu.median, alone.median,
              rendered == int(files.size()) ? "" : "  [pages missing]");
  if (!peerMs.empty()) {
    const bench::Times peer = bench::summarize(peerMs), peerCpu = bench::summarize(peerCpuMs);
    std::printf("pdftoppm, same pages:    %7.1f  [%7.1f]\n", peerCpu.median, peer.median);
    std::printf("ratio (turn / pdftoppm): %.2f  [%.2f]\n", oursCpu.median / peerCpu.median, ours.median / peer.median);
  }
  std::fflush(stdout);
  return result;
}
