#include "pdf/core/objects/pdf_raw_analyser.h"

#include <limits>

#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {
namespace {

bool IsWhite(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The digit run [First, Last] as an integer; -1 when it does not fit.
int32_t DigitRunValue(std::string_view Bytes, size_t First, size_t Last) {
  int64_t value = 0;
  for (size_t i = First; i <= Last; ++i) {
    value = value * 10 + (Bytes[i] - '0');
    if (value > std::numeric_limits<int32_t>::max()) return -1;
  }
  return static_cast<int32_t>(value);
}

// Trailer text from the "<<" at Start: up to the ">>" that closes it when the
// nesting balances within Limit bytes, else up to the first ">>"; empty when
// there is no ">>" at all. Balancing keeps a trailer whole that holds a
// direct dictionary (/Info, /Encrypt).
std::string TrailerText(std::string_view Bytes, size_t Start, size_t Limit) {
  std::string_view window = Bytes.substr(Start, Limit);
  int depth = 0;
  for (size_t i = 0; i + 1 < window.size(); ++i) {
    if (window[i] == '<' && window[i + 1] == '<') {
      ++depth;
      ++i;
    } else if (window[i] == '>' && window[i + 1] == '>') {
      --depth;
      ++i;
      if (depth == 0) return std::string(window.substr(0, i + 1));
    } else if (window[i] == '(') {
      // Skip a literal string so that brackets inside it do not count.
      int parens = 1;
      size_t j = i + 1;
      for (; j < window.size() && parens > 0; ++j) {
        if (window[j] == '\\') ++j;
        else if (window[j] == '(') ++parens;
        else if (window[j] == ')') --parens;
      }
      i = j - 1;
    }
  }
  size_t close = window.find(">>");
  if (close == std::string_view::npos) return std::string();
  return std::string(window.substr(0, close + 2));
}

}  // namespace

void TZJQRawAnalyser::LoadFromStream(TStream& Input) {
  std::string bytes;
  Input.SetPosition(0);
  char chunk[65536];
  for (;;) {
    int64_t got = Input.Read(chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  LoadFromBytes(bytes);
}

void TZJQRawAnalyser::LoadFromBytes(std::string_view Bytes) {
  ScanHeaders(Bytes);
  FindTrailer(Bytes);
}

// Every 'o' is tested where it stands, on a window of at most 50 bytes that
// ends two bytes after it; no list of candidates is kept.
void TZJQRawAnalyser::ScanHeaders(std::string_view Bytes) {
  const size_t size = Bytes.size();
  for (size_t p = Bytes.find('o'); p != std::string_view::npos; p = Bytes.find('o', p + 1)) {
    if (p + 2 >= size) break;
    if (Bytes[p + 1] != 'b' || Bytes[p + 2] != 'j') continue;
    const size_t first = p >= 47 ? p - 47 : 0;  // the window's first byte
    if (p == first) continue;
    size_t i = p - 1;
    if (!IsWhite(Bytes[i])) continue;
    while (i > first && IsWhite(Bytes[i])) --i;
    if (i == first || !IsDigit(Bytes[i])) continue;
    const size_t genLast = i;
    while (i > first && IsDigit(Bytes[i])) --i;
    if (IsDigit(Bytes[i]) || !IsWhite(Bytes[i])) continue;
    const size_t genFirst = i + 1;
    while (i > first && IsWhite(Bytes[i])) --i;
    if (i == first || !IsDigit(Bytes[i])) continue;
    const size_t numLast = i;
    while (i > first && IsDigit(Bytes[i])) --i;
    if (IsDigit(Bytes[i]) || !IsWhite(Bytes[i])) continue;
    const size_t numFirst = i + 1;
    FObjNumList.push_back(DigitRunValue(Bytes, numFirst, numLast));
    FGenNumList.push_back(DigitRunValue(Bytes, genFirst, genLast));
    FLocationList.push_back(static_cast<int64_t>(numFirst));
  }
}

void TZJQRawAnalyser::FindTrailer(std::string_view Bytes) {
  FTrailer.clear();
  const size_t t = Bytes.rfind("trailer");
  if (t == std::string_view::npos) return;
  const size_t q = Bytes.find("<<", t + 1);
  if (q == std::string_view::npos) return;
  FTrailer = TrailerText(Bytes, q, 2048);
}

int32_t TZJQRawAnalyser::GetObjNum(int32_t Index) const {
  return Index >= 0 && Index < ObjectCount() ? FObjNumList[Index] : 0;
}

int32_t TZJQRawAnalyser::GetGenNum(int32_t Index) const {
  return Index >= 0 && Index < ObjectCount() ? FGenNumList[Index] : 0;
}

int64_t TZJQRawAnalyser::GetLocation(int32_t Index) const {
  return Index >= 0 && Index < ObjectCount() ? FLocationList[Index] : 0;
}

}  // namespace pdf
