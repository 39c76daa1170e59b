#include "pdf/render/content_tokenizer.h"

#include <cstring>

namespace pdf {
namespace {

bool EndsRegular(unsigned char c) {
  return TPDFContentTokenizer::IsWhite(c) || c == '(' || c == '/' || c == '<' || c == '[' || c == ']' || c == '%';
}

}  // namespace

std::string_view TPDFContentTokenizer::Next() {
  const size_t n = FText.size();
  const char* t = FText.data();
  for (;;) {
    while (FPos < n && IsWhite(static_cast<unsigned char>(t[FPos]))) ++FPos;
    if (FPos >= n) return {};
    if (t[FPos] != '%') break;
    while (FPos < n && t[FPos] != '\n' && t[FPos] != '\r') ++FPos;
  }
  const size_t s = FPos;
  const char c = t[FPos];
  if (c == '(') {
    int depth = 1;
    ++FPos;
    while (FPos < n && depth > 0) {
      const char b = t[FPos++];
      if (b == '\\') {
        if (FPos < n) ++FPos;
      } else if (b == '(') {
        ++depth;
      } else if (b == ')') {
        --depth;
      }
    }
  } else if (c == '<') {
    if (FPos + 1 < n && t[FPos + 1] == '<') {
      const void* end = nullptr;
      size_t from = FPos + 2;
      while (from + 1 < n && (end = std::memchr(t + from, '>', n - from - 1)) != nullptr) {
        const size_t at = static_cast<const char*>(end) - t;
        if (t[at + 1] == '>') {
          FPos = at + 2;
          return FText.substr(s, FPos - s);
        }
        from = at + 1;
      }
      FPos = n;
    } else {
      const void* end = std::memchr(t + FPos, '>', n - FPos);
      FPos = end ? static_cast<size_t>(static_cast<const char*>(end) - t) + 1 : n;
    }
  } else if (c == '\'' || c == '[' || c == ']') {
    ++FPos;
  } else {
    ++FPos;
    while (FPos < n && !EndsRegular(static_cast<unsigned char>(t[FPos]))) ++FPos;
  }
  return FText.substr(s, FPos - s);
}

}  // namespace pdf
