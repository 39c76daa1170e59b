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

// A temporary folder that removes itself, and the openssl command inside it.
class OpensslOracle {
 public:
  OpensslOracle() {
    available_ = std::system("command -v openssl >/dev/null 2>&1") == 0;
    std::string templ = (std::filesystem::temp_directory_path() / "quendral-crypto-XXXXXX").string();
    if (mkdtemp(templ.data()) != nullptr) dir_ = templ;
    else available_ = false;
  }
  ~OpensslOracle() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  bool available() const { return available_; }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs "openssl ARGS" in the folder; returns the exit status.
  int Run(const std::string& args) const {
    const std::string cmd = "cd '" + dir_.string() + "' && openssl " + args + " 2>/dev/null";
    return std::system(cmd.c_str());
  }

 private:
  bool available_ = false;
  std::filesystem::path dir_;
};

}  // namespace pdf::testing
