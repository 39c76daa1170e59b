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

std::string Type1DecryptEexec(std::string_view Portion) {
  const size_t at = Portion.find("eexec");
  if (at != std::string_view::npos) {
    const size_t start = at + 5 + 1;
    Portion = start < Portion.size() ? Portion.substr(start) : std::string_view();
  }
  return Type1Decrypt(Portion, kType1EexecKey, 4);
}

}  // namespace pdf
