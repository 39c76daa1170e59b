#pragma once
// Test helpers shared by the digest and cipher tests: hex text and the
// openssl command line as an oracle, run inside a private temporary folder.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace pdf::testing {

inline std::string FromHex(const std::string& hex) {
  std::string out;
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string digits;
  for (char c : hex)
    if (!std::isspace(static_cast<unsigned char>(c))) digits.push_back(c);
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(char(nibble(digits[i]) << 4 | nibble(digits[i + 1])));
  return out;
}

inline std::string ToHex(const void* data, size_t size) {
  static const char* kDigits = "0123456789abcdef";
  const auto* p = static_cast<const uint8_t*>(data);
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[p[i] >> 4]);
    out.push_back(kDigits[p[i] & 15]);
  }
  return out;
}

inline std::string ToHex(const std::string& s) { return ToHex(s.data(), s.size()); }

inline std::string RandomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng() & 0xFF);
  return s;
}

// A private temporary folder that removes itself, for the files handed to a
// command-line oracle; available() is false when Tool is not installed or
// the folder cannot be made.
class ScratchFolder {
 public:
  ScratchFolder(const std::string& Tool, const std::string& Prefix) {
    available_ = std::system(("command -v " + Tool + " >/dev/null 2>&1").c_str()) == 0;
    std::string templ = (std::filesystem::temp_directory_path() / (Prefix + "-XXXXXX")).string();
    if (mkdtemp(templ.data()) != nullptr) dir_ = templ;
    else available_ = false;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool available() const { return available_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  bool available_ = false;
  std::filesystem::path dir_;
};

// The openssl command, run inside its own scratch folder.
class OpensslOracle : public ScratchFolder {
 public:
  OpensslOracle() : ScratchFolder("openssl", "quendral-crypto") {}
  // Runs "openssl ARGS" in the folder; returns the exit status.
  int Run(const std::string& args) const {
    const std::string cmd = "cd '" + dir().string() + "' && openssl " + args + " 2>/dev/null";
    return std::system(cmd.c_str());
  }
};

}  // namespace pdf::testing
