#include "pdf/fonts/type1_crypt.h"

namespace pdf {

namespace {
constexpr uint32_t kC1 = 52845;
constexpr uint32_t kC2 = 22719;

// c * c1 + c2 (modulo 2^16) for every cipher byte c.
struct TByteTerms {
  uint32_t Value[256];
  constexpr TByteTerms() : Value() {
    for (uint32_t c = 0; c < 256; ++c) Value[c] = (c * kC1 + kC2) & 0xFFFF;
  }
};
constexpr TByteTerms kByteTerms;
}  // namespace

// The key after byte i is r(i+1) = (c(i) + r(i)) * c1 + c2 = r(i) * c1 + g(i)
// modulo 2^16, with g(i) = c(i) * c1 + c2. Four steps of it from one key,
// r(i+j) = r(i) * c1^j + s(j), leave one multiply between the keys of
// consecutive blocks of four bytes; the s(j) do not depend on the key.
// Everything is computed modulo 2^32, of which only the low 16 bits are read.
void Type1DecryptInto(std::string_view Cipher, uint16_t Key, size_t Skip, std::string& Out) {
  Out.clear();
  if (Skip >= Cipher.size()) return;
  Out.resize(Cipher.size() - Skip);
  const auto* in = reinterpret_cast<const uint8_t*>(Cipher.data());
  const size_t n = Cipher.size();
  uint32_t r = Key;
  size_t i = 0;
  for (; i < Skip; ++i) r = (in[i] + r) * kC1 + kC2;
  char* out = Out.data();
  constexpr uint32_t k1 = kC1, k2 = k1 * k1, k3 = k2 * k1, k4 = k3 * k1;
  const uint32_t* g = kByteTerms.Value;
  for (; i + 4 <= n; i += 4) {
    const uint32_t g0 = g[in[i]], g1 = g[in[i + 1]], g2 = g[in[i + 2]], g3 = g[in[i + 3]];
    const uint32_t s2 = g0 * k1 + g1, s3 = s2 * k1 + g2, s4 = s3 * k1 + g3;
    const uint32_t r1 = r * k1 + g0, r2 = r * k2 + s2, r3 = r * k3 + s3;
    char* o = out + (i - Skip);
    o[0] = static_cast<char>(in[i] ^ ((r >> 8) & 0xFF));
    o[1] = static_cast<char>(in[i + 1] ^ ((r1 >> 8) & 0xFF));
    o[2] = static_cast<char>(in[i + 2] ^ ((r2 >> 8) & 0xFF));
    o[3] = static_cast<char>(in[i + 3] ^ ((r3 >> 8) & 0xFF));
    r = r * k4 + s4;
  }
  for (; i < n; ++i) {
    out[i - Skip] = static_cast<char>(in[i] ^ ((r >> 8) & 0xFF));
    r = (in[i] + r) * kC1 + kC2;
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
