// Timing of programs run by the benchmarks beside their peers: one run of a
// program (its wall time and peak memory), the minimum and median of a tool's
// runs, and the ratio of two times.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double SecondsSince(std::chrono::steady_clock::time_point From) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
}

// One run of a program: its wall time and peak memory (kilobytes, 0 when
// unknown); time -1 when it could not start or did not exit with 0.
struct Process {
  double Seconds = -1;
  long PeakKB = 0;
};

// Runs Args[0] with the arguments that follow, its output and errors
// dropped. With PeakFile given and /usr/bin/time installed, the run goes
// through /usr/bin/time, which writes the peak memory there: a process
// forked from this one would count this one's memory as its own.
inline Process RunProcess(std::vector<std::string> Args, const std::string& PeakFile = {}) {
  const bool timed = !PeakFile.empty() && access("/usr/bin/time", X_OK) == 0;
  if (timed) Args.insert(Args.begin(), {"/usr/bin/time", "-f", "%M", "-o", PeakFile});
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  Process run{SecondsSince(start), 0};
  if (std::FILE* f = timed ? std::fopen(PeakFile.c_str(), "r") : nullptr) {
    if (std::fscanf(f, "%ld", &run.PeakKB) != 1) run.PeakKB = 0;
    std::fclose(f);
  }
  return run;
}

// The times of the runs of one tool, and its largest peak memory.
struct Runs {
  std::vector<double> Seconds;
  long PeakKB = 0;
  bool Failed = false;

  void Add(double Time) {
    if (Time < 0) Failed = true;
    else Seconds.push_back(Time);
  }
  void Add(const Process& Run) {
    Add(Run.Seconds);
    PeakKB = std::max(PeakKB, Run.PeakKB);
  }
  double Min() const { return Seconds.empty() ? -1 : *std::min_element(Seconds.begin(), Seconds.end()); }
  double Median() const {
    if (Seconds.empty()) return -1;
    std::vector<double> sorted = Seconds;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

// Own over Peer; 0 when either is unknown.
inline double Ratio(double Own, double Peer) { return Own > 0 && Peer > 0 ? Own / Peer : 0; }

}  // namespace bench
