#include "pdf/render/stamp_appearance.h"

#include "pdf/core/filters/pdf_filters.h"

namespace pdf {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string FromHex(std::string_view Hex) {
  std::string bytes;
  bytes.reserve(Hex.size() / 2);
  for (size_t i = 0; i + 1 < Hex.size(); i += 2) {
    const int high = HexDigit(Hex[i]), low = HexDigit(Hex[i + 1]);
    if (high < 0 || low < 0) break;
    bytes += char(high * 16 + low);
  }
  return bytes;
}

}  // namespace

std::string GetStampAppearance(std::string_view Name) {
  const TPDFStampData* chosen = nullptr;
  for (size_t i = 0; i < kPDFStampCount && !chosen; ++i)
    if (Name == kPDFStampData[i].Name) chosen = &kPDFStampData[i];
  for (size_t i = 0; i < kPDFStampCount && !chosen; ++i)
    if (std::string_view(kPDFStampData[i].Name) == "Draft") chosen = &kPDFStampData[i];
  if (!chosen) return {};
  return FlateDecode(FromHex(chosen->Hex));
}

}  // namespace pdf
