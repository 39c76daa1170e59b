// Test helper of the command-line tools: a fixture that runs one built
// program in a temporary folder of its own (removed again after the test),
// writes the input files there and keeps what the program printed. For tests
// only.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tools::testing {

// The whole content of a file; empty when it cannot be read.
inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ProgramTest : public ::testing::Test {
 protected:
  // Program: the name of the tool in the build's tools folder.
  explicit ProgramTest(const std::string& Program)
      : program_(std::filesystem::path(QUENDRAL_BINARY_DIR "/tools") / Program) {}

  void SetUp() override {
    if (!std::filesystem::exists(program_)) GTEST_SKIP() << program_.filename().string() << " not built";
    const std::string name = "quendral-" + program_.filename().string() + "-XXXXXX";
    std::string tmpl = (std::filesystem::temp_directory_path() / name).string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Writes a file into the temporary folder; its path.
  std::filesystem::path write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return dir_ / name;
  }

  // Runs the program with the arguments (shell words) in the temporary
  // folder and keeps standard output and error in out_ and err_. Prefix is
  // shell text put before the program (variable settings, "ulimit ... &&").
  // The exit code, -1 when the program did not exit (a signal ended it).
  int run(const std::string& arguments, const std::string& prefix = "") {
    const std::string command =
        "cd '" + dir_.string() + "' && " + prefix + "'" + program_.string() + "' " + arguments + " >out 2>err";
    const int status = std::system(command.c_str());
    out_ = readAll(dir_ / "out");
    err_ = readAll(dir_ / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::filesystem::path program_;
  std::filesystem::path dir_;
  std::string out_, err_;
};

}  // namespace tools::testing
