// The page preview of the main window on the demo catalog: 50 pages of the
// title whose previews are one-page PDFs are selected in turn (each switch
// draws the preview through the program's own PDF engine at the size of the
// preview), beside pdftoppm rendering the same pages at the same resolution.
// Both run on one core. Goal: a page switch under 100 ms and at most
// pdftoppm's time.
//
//   ui_preview [switches]
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/catalog_bench_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/user/data_module.h"
#include "tools/demo/demo_catalog.h"
#include "ui/main/sandbox_data_module.h"
#include "tools/demo/page_painter.h"
#include "ui/main/main_window.h"
#include "ui/platform/application.h"
#include "ui/platform/image_view.h"
#include "ui/renderers/pdf_renderer.h"

int main(int argc, char** argv) {
  const int switches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  // One core for the program and for the peer it starts.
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
  int result = 0;
  {
    ui::TfrmMain window;
    window.setBounds(QRect(0, 0, 1600, 1000));
    window.show();
    // The title whose previews are PDF files.
    catalog::TLehrwerke& titles = module->fr2Projekte().lehrwerke();
    for (int i = 0; i < titles.count() && !window.lehrwerkSelected; ++i) {
      window.openLehrwerk(i);
      if (!window.lehrwerkDetailsSelected) continue;
      const catalog::TPageInfo* first = window.lehrwerkDetailsSelected->pageInfos().pageInfoFromIndex(0);
      if (!first || first->fileNameLoRes() != first->fileNameHiRes()) window.switchToTitleSelect();
    }
    if (!window.lehrwerkDetailsSelected) {
      std::fprintf(stderr, "no title with PDF previews in the demo catalog\n");
      return 1;
    }
    catalog::TPageList& pages = window.lehrwerkDetailsSelected->pageInfos();
    const QSize preview = window.imagePage->size();
    std::vector<double> switchMs;
    std::vector<std::string> files;
    bool drawn = true;
    for (int s = 0; s < switches; ++s) {
      catalog::TPageInfo* page = pages.pageInfoFromIndex(s % pages.count());
      const auto t0 = bench::Clock::now();
      window.gotoSeite(page);
      switchMs.push_back(bench::msSince(t0));
      ui::TPreviewFile file;
      window.getPreviewFile(file);
      files.push_back(file.loResPath.toStdString());
      drawn = drawn && !window.atnViewPageProperties->isEnabled();  // no outline was drawn
    }
    // The resolution the fit gives for an A4 page at the preview's size.
    const double zoom = ui::TPDFRenderer::fitZoom(210, 297, preview.width(), preview.height());
    const int dpi = int(ui::TPDFRenderer::resolutionOf(zoom));
    // pdftoppm's start-up alone: a blank page, rendered as often.
    const std::string blank = dir.path("blank.pdf");
    demo::writePdf(blank, demo::kPageWidth, demo::kPageHeight, "leer", [](cairo_t*, const void*) {}, nullptr);
    std::vector<double> blankMs;
    for (int s = 0; s < switches; ++s) {
      const std::string command =
          "pdftoppm -r " + std::to_string(dpi) + " -singlefile -png '" + blank + "' '" + dir.path("peer") + "'";
      const auto t0 = bench::Clock::now();
      if (std::system(command.c_str()) != 0) break;
      blankMs.push_back(bench::msSince(t0));
    }
    std::vector<double> peerMs;
    for (const std::string& file : files) {
      const std::string command =
          "pdftoppm -r " + std::to_string(dpi) + " -singlefile -png '" + file + "' '" + dir.path("peer") + "'";
      const auto t0 = bench::Clock::now();
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "pdftoppm failed\n");
        result = 1;
        break;
      }
      peerMs.push_back(bench::msSince(t0));
    }
    const bench::Times ours = bench::summarize(switchMs);
    std::printf("preview %dx%d at %d dpi, %d page switches\n", preview.width(), preview.height(), dpi, switches);
    std::printf("page switch (own engine): median %.1f ms, best %.1f ms%s\n", ours.median, ours.best,
                drawn ? "" : "  [the engine drew no page: the switches show the outline]");
    if (!peerMs.empty()) {
      const bench::Times peer = bench::summarize(peerMs);
      std::printf("pdftoppm, same pages:     median %.1f ms, best %.1f ms\n", peer.median, peer.best);
      std::printf("ratio (switch / pdftoppm): %.2f\n", ours.median / peer.median);
      if (!blankMs.empty()) {
        const bench::Times start = bench::summarize(blankMs);
        std::printf("pdftoppm, a blank page:   median %.1f ms (its start-up and PNG writing)\n", start.median);
        if (peer.median > start.median)
          std::printf("ratio (switch / pdftoppm less its blank page): %.2f\n", ours.median / (peer.median - start.median));
      }
    }
    std::fflush(stdout);
    window.close();
  }
  return result;
}
