#include "pdf/fonts/type1_crypt.h"

namespace pdf {

namespace {
constexpr uint16_t kC1 = 52845;
constexpr uint16_t kC2 = 22719;
}  // namespace

void Type1DecryptInto(std::string_view Cipher, uint16_t Key, size_t Skip, std::string& Out) {
  Out.clear();
  if (Skip >= Cipher.size()) return;
  Out.resize(Cipher.size() - Skip);
  uint16_t r = Key;
  char* out = Out.data();
  for (size_t i = 0; i < Cipher.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(Cipher[i]);
    if (i >= Skip) out[i - Skip] = static_cast<char>(c ^ (r >> 8));
    r = static_cast<uint16_t>((uint32_t{c} + r) * kC1 + kC2);
  }
}

std::string Type1Decrypt(std::string_view Cipher, uint16_t Key, size_t Skip) {
  std::string out;
  Type1DecryptInto(Cipher, Key, Skip, out);
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }

}  // namespace

bool IsType1HexPortion(std::string_view Portion) {
  size_t pos = 0;
  while (pos < Portion.size() && IsSpace(Portion[pos])) ++pos;
  if (Portion.size() - pos < 4) return false;
  for (size_t k = 0; k < 4; ++k)
    if (HexValue(Portion[pos + k]) < 0) return false;
  return true;
}

std::string Type1HexToBinary(std::string_view Portion) {
  std::string out;
  out.reserve(Portion.size() / 2);
  int high = -1;
  for (const char c : Portion) {
    const int v = HexValue(c);
    if (v < 0) {
      if (IsSpace(c)) continue;
      break;  // the hex part ends at the first other byte
    }
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  return out;
}

std::string Type1DecryptEexec(std::string_view Portion) {
  const size_t at = Portion.find("eexec");
  if (at != std::string_view::npos) {
    const size_t start = at + 5 + 1;
    Portion = start < Portion.size() ? Portion.substr(start) : std::string_view();
  }
  if (IsType1HexPortion(Portion)) return Type1Decrypt(Type1HexToBinary(Portion), kType1EexecKey, 4);
  return Type1Decrypt(Portion, kType1EexecKey, 4);
}

}  // namespace pdf
