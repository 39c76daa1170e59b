// Opening the extra-materials tree of a title whose resources nest deeply:
// every resource carries a default folder and names a file, so each file
// item joins the default folders of all resources above it. The file is read
// (header and tree), the item list is built and the items are looked for
// below one base folder, as when the title's extras view is shown.
//
// Each run happens in a child process, so that its peak memory can be told
// apart. The peer is a flat file of the same number of resources (all of
// them children of one top resource): with a cost linear in the number of
// resources the deep file takes about as long as the flat one.
// Goal: 20,000 levels in under 1 s and under 300 MB.
//
//   catalog_extras [levels...]      (default: 5000 10000 20000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/catalog_bench_util.h"
#include "catalog/model/zusatz_materialien.h"

namespace {

// n resources, nested (each inside the one before) or flat (all inside the
// first, whose path is the installed folder); every resource but the first
// names a file.
std::string extrasFile(int n, bool nested, const std::string& installed) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zusatzmaterialien version=\"1.2\"><treeview>\n"
                  "<resource feature=\"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}\" path=\"" + installed +
                  "\" defaultpath=\"d/\"><treecaption>Zusatz</treecaption>\n";
  for (int i = 1; i < n; ++i) {
    const std::string k = std::to_string(i);
    x += "<resource defaultpath=\"d" + k + "/\"><file>f" + k + ".pdf</file><treecaption>Datei " + k +
         "</treecaption>";
    if (!nested) x += "</resource>";
    x += "\n";
  }
  if (nested) {
    for (int i = 1; i < n; ++i) x += "</resource>";
  }
  x += "</resource>\n</treeview></zusatzmaterialien>\n";
  return x;
}

struct Result {
  double ms = 0;
  long peakKb = 0;  // peak resident memory of the child above what it started with
  int items = 0;
};

long residentKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Opens the extras of folder/file in a child process.
Result openInChild(const bench::TempDir& dir, const std::string& file) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const long before = residentKb();
    const auto t0 = bench::Clock::now();
    catalog::TZusatzMaterialien extras;
    extras.setDataBasePath(dir.path());
    extras.setDataBaseFile(file);
    extras.loadFromFile();
    catalog::TZTree tree;
    extras.loadTreeview(tree, true, 0);
    extras.fillMatListFromTV(tree);
    const std::vector<std::string> base = {dir.path("base/")};
    extras.checkDataPaths(&base);
    Result r{bench::msSince(t0), 0, extras.itemCount()};
    r.peakKb = residentKb() - before;
    if (::write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  Result r;
  if (::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = {};
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> levels;
  for (int i = 1; i < argc; ++i) levels.push_back(std::max(2, std::atoi(argv[i])));
  if (levels.empty()) levels = {5000, 10000, 20000};

  bench::TempDir dir;
  bench::writeFile(dir.path("base/.keep"), "");
  bench::writeFile(dir.path("installed/f1.pdf"), "");
  for (int n : levels) {
    bench::writeFile(dir.path("deep.xml"), extrasFile(n, true, dir.path("installed/")));
    bench::writeFile(dir.path("flat.xml"), extrasFile(n, false, dir.path("installed/")));
    const Result deep = openInChild(dir, "deep.xml");
    const Result flat = openInChild(dir, "flat.xml");
    std::printf("%6d levels: deep %9.1f ms %8.1f MB %6d items | flat %7.1f ms %6.1f MB | deep/flat time %6.1f\n", n,
                deep.ms, deep.peakKb / 1024.0, deep.items, flat.ms, flat.peakKb / 1024.0,
                flat.ms > 0 ? deep.ms / flat.ms : 0.0);
  }
  std::printf("goal: 20000 levels under 1000 ms and 300 MB\n");
  return 0;
}
