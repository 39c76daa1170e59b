/*
 * Turns a failed load into a short reason for people. The facade's password error is reported as
 * is. Otherwise the file itself is checked in order: whether it can be opened, whether it is a
 * folder, its size, and whether it can be read. Last, the whole file is scanned for the PDF
 * header, which tells a damaged PDF apart from an empty file or one that is not a PDF at all.
 */
#include "tools/load_failure/load_failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/pdf_facade.h"

namespace tools {

namespace {

constexpr char kHeader[] = "%PDF-";
constexpr const char* kDamaged = "a damaged PDF file: its cross-reference data, objects or page tree cannot be read";

}  // namespace

std::string LoadFailureReason(const std::string& File, int32_t Error) {
  if (Error == pdf::TZerpaPDF::kErrorPassword) return "encrypted, and the password is missing or wrong";
  struct stat st {};
  if (::stat(File.c_str(), &st) != 0) return std::string("cannot open the file: ") + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder, not a file";
  if (st.st_size > pdf::TPDFDocument::kMaxFileSize) return "too large for the engine";
  std::ifstream in(File, std::ios::binary);
  if (!in) return std::string("cannot read the file: ") + std::strerror(errno);
  // The header may stand anywhere in the file: searched block by block, each
  // block after the first led by the last bytes of the one before, so that a
  // header across two blocks is found too.
  static constexpr size_t kBlock = 1u << 20, kKeep = sizeof kHeader - 2;
  std::string window;
  window.reserve(kBlock + kKeep);
  std::vector<char> block(kBlock);
  bool empty = true;
  // When the final block is short, read() fails but gcount() is still above zero, so that block is
  // searched too. A file of zero bytes never enters the loop and stays empty.
  while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
    empty = false;
    window.append(block.data(), size_t(in.gcount()));
    // A header found anywhere means the file is meant to be a PDF, so the failure is put down to
    // damage.
    if (window.find(kHeader) != std::string::npos) return kDamaged;
    // Keeps the last kKeep bytes, which is 4, one fewer than the header's 5. A block ending in
    // "%PDF" carries those four bytes forward, and a "-" at the start of the next block completes
    // the match.
    window.erase(0, window.size() > kKeep ? window.size() - kKeep : 0);
  }
  if (empty) return "an empty file";
  return "not a PDF file (no %PDF- header)";
}

void ReportLoadFailure(const char* Program, const std::string& File, int32_t Error) {
  std::fprintf(stderr, "%s: %s: %s\n", Program, File.c_str(), LoadFailureReason(File, Error).c_str());
}

int RunReportingOutOfMemory(const char* Program, const std::function<int()>& Main) {
  try {
    return Main();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", Program);
    return 1;
  }
}

}  // namespace tools
