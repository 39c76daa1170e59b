#include "tools/load_failure/load_failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/pdf_facade.h"

namespace tools {

std::string LoadFailureReason(const std::string& File, int32_t Error) {
  if (Error == pdf::TZerpaPDF::kErrorPassword) return "encrypted, and the password is missing or wrong";
  struct stat st {};
  if (::stat(File.c_str(), &st) != 0) return std::string("cannot open the file: ") + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder, not a file";
  if (st.st_size > pdf::TPDFDocument::kMaxFileSize) return "too large for the engine";
  std::ifstream in(File, std::ios::binary);
  if (!in) return std::string("cannot read the file: ") + std::strerror(errno);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return "an empty file";
  if (bytes.find("%PDF-") == std::string::npos) return "not a PDF file (no %PDF- header)";
  return "a damaged PDF file: its cross-reference data, objects or page tree cannot be read";
}

void ReportLoadFailure(const char* Program, const std::string& File, int32_t Error) {
  std::fprintf(stderr, "%s: %s: %s\n", Program, File.c_str(), LoadFailureReason(File, Error).c_str());
}

}  // namespace tools
