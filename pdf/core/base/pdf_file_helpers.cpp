#include "pdf/core/base/pdf_file_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace pdf {
namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16Simple(std::string_view text) {
  // Only used for folder names from the environment; bytes that do not form
  // valid UTF-8 are taken one by one.
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t cp = b;
    size_t len = 1;
    if (b >= 0xC2 && b < 0xE0) len = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b < 0xF0) len = 3, cp = b & 0x0F;
    else if (b >= 0xF0 && b < 0xF5) len = 4, cp = b & 0x07;
    bool ok = len == 1 || i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      cp = b;
      len = 1;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

}  // namespace

std::string NativeFileName(std::u16string_view FileName) {
  std::string out;
  out.reserve(FileName.size());
  for (size_t i = 0; i < FileName.size(); ++i) {
    char32_t cp = FileName[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < FileName.size() && FileName[i + 1] >= 0xDC00 &&
        FileName[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (FileName[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool WideFileExists(std::u16string_view FileName) {
  if (FileName.empty()) return false;
  struct stat info {};
  return ::stat(NativeFileName(FileName).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool WideDeleteFile(std::u16string_view FileName) {
  return !FileName.empty() && ::unlink(NativeFileName(FileName).c_str()) == 0;
}

std::u16string WideExtractFileName(std::u16string_view FileName) {
  for (size_t i = FileName.size(); i > 0; --i) {
    if (IsSeparator(FileName[i - 1])) return std::u16string(FileName.substr(i));
  }
  return std::u16string(FileName);
}

std::u16string WideExtractFilePath(std::u16string_view FileName) {
  for (size_t i = FileName.size(); i > 0; --i) {
    if (IsSeparator(FileName[i - 1])) return std::u16string(FileName.substr(0, i));
  }
  return {};
}

std::u16string GetTempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::u16string folder = Utf8ToUtf16Simple(env != nullptr && *env != '\0' ? env : "/tmp");
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

}  // namespace pdf
