/*
 * Implements the byte-string helpers on std::string_view and converts between the 1-based
 * positions callers use and the 0-based offsets of the view. Two UTF-16 helpers widen bytes to
 * units and remove a leading length marker. Each function returns a new string and leaves its
 * input as it was.
 */
#include "pdf/core/base/pdf_text_helpers.h"

#include <algorithm>

namespace pdf {

int64_t PosA(std::string_view SubStr, std::string_view S) {
  if (SubStr.empty() || S.empty()) return 0;
  const size_t found = S.find(SubStr);
  // find is 0-based; adding 1 makes a hit at offset 0 report 1, which leaves 0 free to mean
  // absent.
  return found == std::string_view::npos ? 0 : static_cast<int64_t>(found) + 1;
}

std::string TrimA(std::string_view S) {
  size_t first = 0;
  size_t last = S.size();
  while (first < last && static_cast<unsigned char>(S[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(S[last - 1]) <= 32) --last;
  return std::string(S.substr(first, last - first));
}

std::string CopyA(std::string_view S, int64_t Index, int64_t Count) {
  if (Index < 1) Index = 1;
  const auto size = static_cast<int64_t>(S.size());
  if (Count <= 0 || Index > size) return {};
  // Index is at most size here, so available is at least 1. For "abcdef" with Index 5: 6 - 5 + 1 =
  // 2 bytes. Taking the min with Count keeps a huge Count within the string.
  const int64_t available = size - Index + 1;
  return std::string(S.substr(static_cast<size_t>(Index - 1),
                              static_cast<size_t>(std::min(Count, available))));
}

bool StartsWithA(std::string_view S, std::string_view Prefix) {
  return Prefix.size() <= S.size() && S.substr(0, Prefix.size()) == Prefix;
}

bool EndsWithA(std::string_view S, std::string_view Suffix) {
  return Suffix.size() <= S.size() && S.substr(S.size() - Suffix.size()) == Suffix;
}

std::string UpperCaseA(std::string_view S) {
  std::string result(S);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string StringReplaceA(std::string_view S, std::string_view OldPattern,
                           std::string_view NewPattern, unsigned /*Flags*/) {
  if (OldPattern.empty()) return std::string(S);
  std::string result;
  result.reserve(S.size());
  size_t from = 0;
  for (;;) {
    const size_t hit = S.find(OldPattern, from);
    if (hit == std::string_view::npos) break;
    result.append(S.substr(from, hit - from));
    result.append(NewPattern);
    // The search resumes just past the match in S and never scans result: for "aaa" and "aa" the
    // second search starts at offset 2 and finds nothing, giving "b" + "a".
    from = hit + OldPattern.size();
  }
  result.append(S.substr(from));
  return result;
}

std::u16string WidenAnsiString(std::string_view S) {
  std::u16string result(S.size(), u'\0');
  for (size_t i = 0; i < S.size(); ++i) result[i] = static_cast<unsigned char>(S[i]);
  return result;
}

std::u16string StripWideLengthMarker(std::u16string_view S) {
  if (S.size() >= 2 && (S[0] >> 8) == 0xE7 && (S[1] >> 8) == 0xF8) {
    // Example: units 0xE703 0xF800 give (0x00 << 8) | 0x03 = 3, so up to three units after the
    // marker are kept.
    const size_t length = (static_cast<size_t>(S[1] & 0xFF) << 8) | (S[0] & 0xFF);
    return std::u16string(S.substr(2, std::min(length, S.size() - 2)));
  }
  return std::u16string(S);
}

}  // namespace pdf
