// Throughput of the engine's SHA-256 and AES-CBC beside openssl speed's
// figures for the same block size, in one run.
//
//   pdf_crypto [--bytes N] [--seconds S]
//
// Prints MB/s (10^6 bytes per second) for each operation and, when the
// openssl command is present, its figure and the ratio ours / openssl.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "pdf/core/crypto/pdf_cipher.h"
#include "pdf/core/crypto/pdf_digest.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs op over and over for about `seconds`; returns bytes per second.
double Measure(size_t bytes, double seconds, const std::function<void()>& op) {
  op();  // warm-up
  size_t runs = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 16; ++i) op();
    runs += 16;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return double(runs) * double(bytes) / elapsed;
}

// openssl speed in machine-readable form; the "+F:" line ends in bytes per
// second. Returns 0 when openssl is missing or gives no figure.
double OpensslSpeed(const std::string& args, size_t bytes, double seconds) {
  const std::string cmd = "openssl speed -mr -bytes " + std::to_string(bytes) + " -seconds " +
                          std::to_string(int(seconds < 1 ? 1 : seconds)) + " " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return 0;
  char line[512];
  double figure = 0;
  while (fgets(line, sizeof line, pipe.get())) {
    if (std::strncmp(line, "+F:", 3) != 0) continue;
    const char* last = std::strrchr(line, ':');
    if (last) figure = std::strtod(last + 1, nullptr);
  }
  return figure;
}

void Report(const char* name, double ours, double theirs) {
  std::printf("%-18s %10.1f MB/s", name, ours / 1e6);
  if (theirs > 0) {
    std::printf("   openssl %10.1f MB/s   ratio %.3f\n", theirs / 1e6, ours / theirs);
  } else {
    std::printf("   openssl n/a\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t bytes = 16384;
  double seconds = 1.0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--bytes") == 0) bytes = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::strtod(argv[i + 1], nullptr);
  }
  bytes = bytes < 16 ? 16 : bytes / 16 * 16;
  std::printf("block size %zu bytes, %.1f s per figure\n", bytes, seconds);

  const pdf::TZJQByteArray data(bytes, 0x5A);
  pdf::TSHA256Digest digest{};
  const double sha = Measure(bytes, seconds, [&] { pdf::SHA256OfBytes(data, digest); });
  Report("sha256", sha, OpensslSpeed("sha256", bytes, seconds));

  const std::string key128(16, 'k'), key256(32, 'k'), iv(16, 'i');
  const std::string plain(bytes, 'p');
  std::string sink;
  const double enc128 = Measure(bytes, seconds, [&] { sink = pdf::AESEncryptCBC(key128, iv, plain); });
  Report("aes-128-cbc enc", enc128, OpensslSpeed("-evp aes-128-cbc", bytes, seconds));
  const double dec128 = Measure(bytes, seconds, [&] { sink = pdf::AESDecryptCBC(key128, iv, plain); });
  Report("aes-128-cbc dec", dec128, OpensslSpeed("-decrypt -evp aes-128-cbc", bytes, seconds));
  const double enc256 = Measure(bytes, seconds, [&] { sink = pdf::AESEncryptCBC(key256, iv, plain); });
  Report("aes-256-cbc enc", enc256, OpensslSpeed("-evp aes-256-cbc", bytes, seconds));
  const double dec256 = Measure(bytes, seconds, [&] { sink = pdf::AESDecryptCBC(key256, iv, plain); });
  Report("aes-256-cbc dec", dec256, OpensslSpeed("-decrypt -evp aes-256-cbc", bytes, seconds));
  const double rc4 = Measure(bytes, seconds, [&] { sink = pdf::RC4Crypt(key128, plain); });
  Report("rc4", rc4, 0);
  return digest[0] == 0 && sink.empty() ? 1 : 0;
}
