// The presentation view's autosave at the end of a pen stroke, on a page a
// teacher has filled: 600 free-hand strokes of 150 points each, 40 notes of
// ten lines, 60 boxes, 60 markers and 60 lines (about 1.3 MB of drawing
// file). Each round adds a stroke and measures what the window thread
// spends on the save: before, it wrote the file itself (the text, the write,
// the flush of the file, the rename, the flush of the folder); now it makes
// the text and hands it to the writer thread. Both are timed in the same
// run, into the same folder, and the writer's own time is reported beside;
// the window thread's processor time beside its wall clock, since on a busy
// machine the wall clock also counts the waits for a processor.
// Goal: the window thread spends less than a frame (16 ms) on an autosave.
//
//   kiosk_autosave [rounds [folder]]
//
// The folder defaults to a new one in the system's temporary folder; give
// /dev/shm/... to see the same on a disk in memory.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/catalog_bench_util.h"
#include "catalog/sys/paths.h"
#include "ui/kiosk/drawing_file_writer.h"
#include "ui/kiosk/user_page_attached_elements.h"

namespace {

void fillPage(ui::TUserPageAttachedElements& list) {
  for (int s = 0; s < 600; ++s) {
    auto* pen = list.addPolygon();
    for (int i = 0; i < 150; ++i)
      pen->addPoint(40 + (s % 30) * 30 + i, 40 + (s / 30) * 60 + int(std::lround(20 * std::sin(i / 7.0))));
    pen->setStrokeWidth(ui::TWidgetLineWidthValue::wlwMediumLine);
  }
  for (int n = 0; n < 40; ++n) {
    auto* note = list.addNotiz();
    note->setLeft(50 + n * 20), note->setTop(1300);
    std::vector<std::string> lines;
    for (int l = 0; l < 10; ++l) lines.push_back("Zeile " + std::to_string(l) + " der Notiz: Hausaufgabe Seite 12, Nr. 3");
    note->setText(std::move(lines));
  }
  for (int i = 0; i < 60; ++i) {
    auto* r = list.addRectangle();
    r->setLeft(20 + i * 15), r->setTop(200), r->setWidth(120), r->setHeight(80);
    auto* m = list.addTextMarker();
    m->setLeft(30), m->setTop(400 + i * 12), m->setLineLength(600);
    auto* l = list.addLine();
    l->setStartPoint({20, 900 + i * 5});
    l->setEndPoint({900, 950 + i * 5});
  }
}

// Processor time of the calling thread in ms.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Spread {
  double median = 0, best = 0, worst = 0;
};

Spread spread(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
  bench::TempDir temp;
  const std::string folder = catalog::sys::IncludeTrailingSlash(argc > 2 ? std::string(argv[2]) : temp.path("user"));
  if (!catalog::sys::forceDirectories(folder)) {
    std::fprintf(stderr, "%s cannot be made\n", folder.c_str());
    return 1;
  }
  ui::TUserPageAttachedElements list(210, 297, 1920, 1080);
  list.setDocumentPixelDimentions(1000, 1414);
  fillPage(list);
  const std::string path = folder + "qv2UserElement_bench_007.xml";

  ui::DrawingFileWriter writer;
  std::vector<double> textMs, syncMs, handOverMs, writerMs, syncCpuMs, handOverCpuMs;
  std::size_t bytes = 0;
  bool ok = true;
  for (int r = 0; r < rounds; ++r) {
    // A stroke ends; the autosave as it was: all on the window thread.
    list.addPolygon()->addPoint(100 + r, 100);
    auto t0 = bench::Clock::now();
    double c0 = threadCpuMs();
    ui::DrawingFileSnapshot snapshot{folder, path, list.fileText(false)};
    textMs.push_back(bench::msSince(t0));
    bytes = snapshot.text->size();
    ok = ui::DrawingFileWriter::writeFile(snapshot).ok && ok;
    syncCpuMs.push_back(threadCpuMs() - c0);
    syncMs.push_back(bench::msSince(t0));

    // The next stroke; the autosave as it is: the text made here, written
    // by the writer's thread.
    list.addPolygon()->addPoint(200 + r, 100);
    t0 = bench::Clock::now();
    c0 = threadCpuMs();
    writer.submit({folder, path, list.fileText(false)});
    handOverCpuMs.push_back(threadCpuMs() - c0);
    handOverMs.push_back(bench::msSince(t0));
    ok = writer.flush().ok && ok;
    writerMs.push_back(bench::msSince(t0));
  }
  const Spread text = spread(textMs), sync = spread(syncMs), handOver = spread(handOverMs), written = spread(writerMs);
  const Spread syncCpu = spread(syncCpuMs), handOverCpu = spread(handOverCpuMs);
  std::printf("%d rounds, drawing file of %zu bytes in %s\n", rounds, bytes, folder.c_str());
  std::printf("ms per autosave                          median    best   worst\n");
  std::printf("window thread, writing (before):       %7.2f %7.2f %7.2f\n", sync.median, sync.best, sync.worst);
  std::printf("  its processor time:                  %7.2f %7.2f %7.2f\n", syncCpu.median, syncCpu.best,
              syncCpu.worst);
  std::printf("  of which the file's text:            %7.2f %7.2f %7.2f\n", text.median, text.best, text.worst);
  std::printf("window thread, handing over (now):     %7.2f %7.2f %7.2f\n", handOver.median, handOver.best,
              handOver.worst);
  std::printf("  its processor time:                  %7.2f %7.2f %7.2f\n", handOverCpu.median, handOverCpu.best,
              handOverCpu.worst);
  std::printf("until the writer has it on disk:       %7.2f %7.2f %7.2f\n", written.median, written.best,
              written.worst);
  std::printf("ratio (now / before, medians): %.3f\n", handOver.median / sync.median);
  if (!ok) std::fprintf(stderr, "a write failed\n");
  return ok ? 0 : 1;
}
