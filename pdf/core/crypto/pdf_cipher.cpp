/*
 * Implements RC4 and AES in CBC mode with no outside library. The AES S-boxes and the four forward
 * and four inverse round tables are built at compile time from GF(2^8) arithmetic. The key setters
 * fill a TAESKeySchedule, and the block functions run table-driven rounds over it. The CBC
 * functions chain single blocks through the caller's IV buffer. The string wrappers copy the IV,
 * build a schedule on the stack and call them. A schedule must come from the setter of the
 * matching direction, because the decrypt setter stores its round keys reversed and transformed.
 */
#include "pdf/core/crypto/pdf_cipher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "pdf/core/crypto/pdf_byte_order.h"
#include "pdf/core/crypto/pdf_digest.h"

namespace pdf {

// ------------------------------------------------------------------ RC4

std::string RC4Crypt(const std::string& Key, const std::string& Data) {
  // The key is checked before any work because the schedule below reads Key[i % keyLen], which
  // needs a nonzero length.
  if (Key.empty()) throw ECipherError("RC4 key is empty");
  std::string result(Data.size(), '\0');
  uint8_t S[256];
  for (int i = 0; i < 256; ++i) S[i] = uint8_t(i);
  const size_t keyLen = Key.size();
  uint8_t j = 0;
  // Key scheduling makes 256 swaps driven by the key bytes, repeated cyclically. For example, a
  // 5-byte key is read as bytes 0 to 4 over and over. Bytes past index 255 are never read because
  // i stops there.
  for (int i = 0; i < 256; ++i) {
    j = uint8_t(j + S[i] + uint8_t(Key[size_t(i) % keyLen]));
    std::swap(S[i], S[j]);
  }
  uint8_t i = 0;
  j = 0;
  // Each output byte advances i, adds S[i] to j, swaps them, and XORs Data with S[S[i] + S[j]].
  // The uint8_t casts keep every index sum modulo 256.
  for (size_t n = 0; n < Data.size(); ++n) {
    i = uint8_t(i + 1);
    j = uint8_t(j + S[i]);
    std::swap(S[i], S[j]);
    result[n] = char(uint8_t(Data[n]) ^ S[uint8_t(S[i] + S[j])]);
  }
  BurnBytes(S, sizeof(S));
  return result;
}

// ------------------------------------------------------------- AES core

namespace {

// Tables computed at compile time from the field arithmetic of GF(2^8).
constexpr uint8_t XTime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication in GF(2^8): for each set bit of b, the current multiple of a is
// XORed in, then a is doubled by XTime, which reduces by 0x1B when the top bit falls out. For
// example, GMul(0x57, 0x13) gives 0xFE.
constexpr uint8_t GMul(uint8_t a, uint8_t b) {
  uint8_t p = 0;
  for (int i = 0; i < 8; ++i) {
    if (b & 1) p ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return p;
}

// Each entry is the field inverse of x XORed with four left rotations of itself by 1 to 4 bits,
// then with 0x63. Since 0 has inverse 0, sbox[0] is 0x63.
constexpr std::array<uint8_t, 256> MakeSBox() {
  std::array<uint8_t, 256> sbox{};
  for (int x = 0; x < 256; ++x) {
    // Multiplicative inverse (0 maps to 0), then the affine transform.
    uint8_t inv = 0;
    if (x != 0) {
      // Trying up to 255 candidates per byte is slow, but kSBox is constexpr, so this search runs
      // only during compilation.
      for (int y = 1; y < 256; ++y) {
        if (GMul(uint8_t(x), uint8_t(y)) == 1) {
          inv = uint8_t(y);
          break;
        }
      }
    }
    uint8_t s = inv;
    uint8_t r = inv;
    for (int k = 0; k < 4; ++k) {
      r = uint8_t((r << 1) | (r >> 7));
      s ^= r;
    }
    sbox[x] = uint8_t(s ^ 0x63);
  }
  return sbox;
}

constexpr std::array<uint8_t, 256> kSBox = MakeSBox();

constexpr std::array<uint8_t, 256> MakeInvSBox() {
  std::array<uint8_t, 256> inv{};
  // Stores each x at the slot of its image. This fills every slot because the S-box is a
  // permutation of 0 to 255.
  for (int x = 0; x < 256; ++x) inv[kSBox[x]] = uint8_t(x);
  return inv;
}

constexpr std::array<uint8_t, 256> kInvSBox = MakeInvSBox();

constexpr uint32_t Ror8(uint32_t x) { return (x >> 8) | (x << 24); }

using Table = std::array<uint32_t, 256>;

// Forward round table 0: column (2s, s, s, 3s) big-endian; tables 1-3 are
// its byte rotations.
constexpr Table MakeTe(int rot) {
  Table t{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = kSBox[x];
    // Packs the MixColumns column for one S-box output, most significant byte first. For x = 0: s
    // = 0x63, 2s = 0xC6, 3s = 0xA5, so kTe0[0] is 0xC66363A5. Each Ror8 turns the word right by
    // one byte, making kTe1[0] 0xA5C66363.
    uint32_t w = (uint32_t(GMul(s, 2)) << 24) | (uint32_t(s) << 16) | (uint32_t(s) << 8) | GMul(s, 3);
    for (int r = 0; r < rot; ++r) w = Ror8(w);
    t[x] = w;
  }
  return t;
}

// Inverse round table 0: column (14s, 9s, 13s, 11s) of the inverse S-box.
constexpr Table MakeTd(int rot) {
  Table t{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = kInvSBox[x];
    // For x = 0 the inverse S-box gives 0x52, whose multiples 14, 9, 13 and 11 are 0x51, 0xF4,
    // 0xA7 and 0x50. So kTd0[0] is 0x51F4A750.
    uint32_t w = (uint32_t(GMul(s, 14)) << 24) | (uint32_t(GMul(s, 9)) << 16) |
                 (uint32_t(GMul(s, 13)) << 8) | GMul(s, 11);
    for (int r = 0; r < rot; ++r) w = Ror8(w);
    t[x] = w;
  }
  return t;
}

constexpr Table kTe0 = MakeTe(0), kTe1 = MakeTe(1), kTe2 = MakeTe(2), kTe3 = MakeTe(3);
constexpr Table kTd0 = MakeTd(0), kTd1 = MakeTd(1), kTd2 = MakeTd(2), kTd3 = MakeTd(3);

// These are the powers of x in GF(2^8), placed in the top byte; after 0x80, doubling reduces to
// 0x1B and then 0x36. ExpandKey reads up to index 9 for 128-bit keys (i / nk reaches 10), index 7
// for 192-bit keys and index 6 for 256-bit keys.
constexpr uint32_t kRcon[10] = {0x01000000, 0x02000000, 0x04000000, 0x08000000, 0x10000000,
                                0x20000000, 0x40000000, 0x80000000, 0x1B000000, 0x36000000};

using byte_order::LoadBE32;
using byte_order::StoreBE32;

inline uint32_t SubWord(uint32_t w) {
  return (uint32_t(kSBox[w >> 24]) << 24) | (uint32_t(kSBox[(w >> 16) & 0xFF]) << 16) |
         (uint32_t(kSBox[(w >> 8) & 0xFF]) << 8) | kSBox[w & 0xFF];
}

// Number of rounds for a schedule, or 0 when it is refused.
inline int RoundsOf(const TAESKeySchedule& Schedule) {
  // Turns the stored 16 × rounds back into a round count: 160 gives 10, 192 gives 12 and 224 gives
  // 14. Any other low byte, such as the 0 of a freshly built schedule, gives 0.
  switch (Schedule.Info & 0xFF) {
    case 160: return 10;
    case 192: return 12;
    case 224: return 14;
    default: return 0;
  }
}

int RoundsForKeyBits(int KeyBits) {
  switch (KeyBits) {
    case 128: return 10;
    case 192: return 12;
    case 256: return 14;
    default: return 0;
  }
}

void ExpandKey(const uint8_t* Key, int Rounds, uint32_t* W) {
  const int nk = Rounds - 6;  // 4, 6 or 8 key words
  // One 4-word round key per round plus the initial one: 44 words for 10 rounds and 60 for 14,
  // which is the size of RoundKeys.
  const int total = 4 * (Rounds + 1);
  for (int i = 0; i < nk; ++i) W[i] = LoadBE32(Key + 4 * i);
  for (int i = nk; i < total; ++i) {
    uint32_t t = W[i - 1];
    // Every nk-th word is rotated left by one byte, passed through the S-box and XORed with the
    // next round constant. With 256-bit keys (nk = 8), the word at position 4 of each group also
    // goes through the S-box, without rotation.
    if (i % nk == 0) {
      t = SubWord((t << 8) | (t >> 24)) ^ kRcon[i / nk - 1];
    } else if (nk > 6 && i % nk == 4) {
      t = SubWord(t);
    }
    W[i] = W[i - nk] ^ t;
  }
}

}  // namespace

int AESSetEncryptKey(const uint8_t* Key, int KeyBits, TAESKeySchedule& Schedule) {
  const int rounds = RoundsForKeyBits(KeyBits);
  if (rounds == 0) return 1;
  ExpandKey(Key, rounds, Schedule.RoundKeys);
  Schedule.Info = uint32_t(16 * rounds);
  return 0;
}

int AESSetDecryptKey(const uint8_t* Key, int KeyBits, TAESKeySchedule& Schedule) {
  const int rounds = RoundsForKeyBits(KeyBits);
  if (rounds == 0) return 1;
  // Holds the forward schedule only while it is reordered. Its 60 words fit the 14-round case.
  uint32_t w[60];
  ExpandKey(Key, rounds, w);
  // Round keys in reverse order; the inner ones through InvMixColumns, as
  // the equivalent inverse cipher needs them.
  for (int r = 0; r <= rounds; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Decryption round r takes forward round rounds - r, so decryption starts with the last key
      // used in encryption.
      uint32_t k = w[4 * (rounds - r) + c];
      // The first and last keys stay as they are. For the others, indexing the kTd tables with
      // kSBox of each byte cancels the inverse S-box built into those tables, because
      // kInvSBox[kSBox[b]] is b. What remains is InvMixColumns of the word.
      if (r != 0 && r != rounds) {
        k = kTd0[kSBox[k >> 24]] ^ kTd1[kSBox[(k >> 16) & 0xFF]] ^ kTd2[kSBox[(k >> 8) & 0xFF]] ^
            kTd3[kSBox[k & 0xFF]];
      }
      Schedule.RoundKeys[4 * r + c] = k;
    }
  }
  BurnBytes(w, sizeof(w));
  Schedule.Info = uint32_t(16 * rounds);
  return 0;
}

int AESEncryptBlock(const uint8_t In[16], uint8_t Out[16], const TAESKeySchedule& Schedule) {
  const int rounds = RoundsOf(Schedule);
  if (rounds == 0) return 1;
  const uint32_t* rk = Schedule.RoundKeys;
  // The initial AddRoundKey. Each state column is a big-endian word, and s0 holds input bytes 0 to
  // 3.
  uint32_t s0 = LoadBE32(In) ^ rk[0];
  uint32_t s1 = LoadBE32(In + 4) ^ rk[1];
  uint32_t s2 = LoadBE32(In + 8) ^ rk[2];
  uint32_t s3 = LoadBE32(In + 12) ^ rk[3];
  for (int r = 1; r < rounds; ++r) {
    rk += 4;
    // Each lookup does SubBytes and MixColumns for one byte. Taking the top byte from s0, the next
    // from s1, then s2, then s3 performs ShiftRows. The results go to temporaries because every
    // new column reads all four old ones.
    const uint32_t t0 = kTe0[s0 >> 24] ^ kTe1[(s1 >> 16) & 0xFF] ^ kTe2[(s2 >> 8) & 0xFF] ^ kTe3[s3 & 0xFF] ^ rk[0];
    const uint32_t t1 = kTe0[s1 >> 24] ^ kTe1[(s2 >> 16) & 0xFF] ^ kTe2[(s3 >> 8) & 0xFF] ^ kTe3[s0 & 0xFF] ^ rk[1];
    const uint32_t t2 = kTe0[s2 >> 24] ^ kTe1[(s3 >> 16) & 0xFF] ^ kTe2[(s0 >> 8) & 0xFF] ^ kTe3[s1 & 0xFF] ^ rk[2];
    const uint32_t t3 = kTe0[s3 >> 24] ^ kTe1[(s0 >> 16) & 0xFF] ^ kTe2[(s1 >> 8) & 0xFF] ^ kTe3[s2 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  // The last round has no MixColumns, so it uses the bare S-box with the same column choice for
  // ShiftRows.
  auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return ((uint32_t(kSBox[a >> 24]) << 24) | (uint32_t(kSBox[(b >> 16) & 0xFF]) << 16) |
            (uint32_t(kSBox[(c >> 8) & 0xFF]) << 8) | uint32_t(kSBox[d & 0xFF])) ^
           k;
  };
  StoreBE32(Out, last(s0, s1, s2, s3, rk[0]));
  StoreBE32(Out + 4, last(s1, s2, s3, s0, rk[1]));
  StoreBE32(Out + 8, last(s2, s3, s0, s1, rk[2]));
  StoreBE32(Out + 12, last(s3, s0, s1, s2, rk[3]));
  return 0;
}

int AESDecryptBlock(const uint8_t In[16], uint8_t Out[16], const TAESKeySchedule& Schedule) {
  const int rounds = RoundsOf(Schedule);
  if (rounds == 0) return 1;
  const uint32_t* rk = Schedule.RoundKeys;
  uint32_t s0 = LoadBE32(In) ^ rk[0];
  uint32_t s1 = LoadBE32(In + 4) ^ rk[1];
  uint32_t s2 = LoadBE32(In + 8) ^ rk[2];
  uint32_t s3 = LoadBE32(In + 12) ^ rk[3];
  for (int r = 1; r < rounds; ++r) {
    rk += 4;
    // Columns are taken in the opposite rotation (s3 for the second byte, s1 for the last) to undo
    // ShiftRows. Adding rk works here only because AESSetDecryptKey stored these keys through
    // InvMixColumns.
    const uint32_t t0 = kTd0[s0 >> 24] ^ kTd1[(s3 >> 16) & 0xFF] ^ kTd2[(s2 >> 8) & 0xFF] ^ kTd3[s1 & 0xFF] ^ rk[0];
    const uint32_t t1 = kTd0[s1 >> 24] ^ kTd1[(s0 >> 16) & 0xFF] ^ kTd2[(s3 >> 8) & 0xFF] ^ kTd3[s2 & 0xFF] ^ rk[1];
    const uint32_t t2 = kTd0[s2 >> 24] ^ kTd1[(s1 >> 16) & 0xFF] ^ kTd2[(s0 >> 8) & 0xFF] ^ kTd3[s3 & 0xFF] ^ rk[2];
    const uint32_t t3 = kTd0[s3 >> 24] ^ kTd1[(s2 >> 16) & 0xFF] ^ kTd2[(s1 >> 8) & 0xFF] ^ kTd3[s0 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return ((uint32_t(kInvSBox[a >> 24]) << 24) | (uint32_t(kInvSBox[(b >> 16) & 0xFF]) << 16) |
            (uint32_t(kInvSBox[(c >> 8) & 0xFF]) << 8) | uint32_t(kInvSBox[d & 0xFF])) ^
           k;
  };
  // The final inverse round applies only the inverse S-box, with the same reversed column order,
  // then XORs the key of forward round 0.
  StoreBE32(Out, last(s0, s3, s2, s1, rk[0]));
  StoreBE32(Out + 4, last(s1, s0, s3, s2, rk[1]));
  StoreBE32(Out + 8, last(s2, s1, s0, s3, rk[2]));
  StoreBE32(Out + 12, last(s3, s2, s1, s0, rk[3]));
  return 0;
}

int AESEncryptCBCBlocks(const uint8_t* In, uint8_t* Out, size_t Length, uint8_t IV[16],
                        const TAESKeySchedule& Schedule) {
  // The check comes before any write, so a refusal leaves Out and IV unchanged.
  if (Length % 16 != 0 || RoundsOf(Schedule) == 0) return 1;
  for (size_t off = 0; off < Length; off += 16) {
    // IV holds the previous ciphertext block: the plaintext is XORed in, the block is encrypted in
    // place, then copied out. Each block of In is read before the same block of Out is written,
    // which lets In and Out be one buffer.
    for (int k = 0; k < 16; ++k) IV[k] ^= In[off + k];
    AESEncryptBlock(IV, IV, Schedule);
    std::memcpy(Out + off, IV, 16);
  }
  return 0;
}

int AESDecryptCBCBlocks(const uint8_t* In, uint8_t* Out, size_t Length, uint8_t IV[16],
                        const TAESKeySchedule& Schedule) {
  if (Length % 16 != 0 || RoundsOf(Schedule) == 0) return 1;
  uint8_t saved[16], plain[16];
  for (size_t off = 0; off < Length; off += 16) {
    // The ciphertext block is copied first because, with In equal to Out, the write below would
    // overwrite it before it becomes the next IV.
    std::memcpy(saved, In + off, 16);
    AESDecryptBlock(saved, plain, Schedule);
    for (int k = 0; k < 16; ++k) Out[off + k] = uint8_t(plain[k] ^ IV[k]);
    std::memcpy(IV, saved, 16);
  }
  BurnBytes(plain, sizeof(plain));
  return 0;
}

// ---------------------------------------------------------- AES wrappers

namespace {

// A shorter IV is zero-padded, so an 8-byte IV gives those 8 bytes followed by 8 zeros. Bytes past
// the 16th are never copied.
void CopyIV(const std::string& IV, uint8_t Out[16]) {
  std::memset(Out, 0, 16);
  std::memcpy(Out, IV.data(), std::min<size_t>(IV.size(), 16));
}

inline const uint8_t* Bytes(const std::string& S) { return reinterpret_cast<const uint8_t*>(S.data()); }
inline uint8_t* Bytes(std::string& S) { return reinterpret_cast<uint8_t*>(S.data()); }

// Key length in bits for the selector; lengths that do not fit an int are
// passed as 0, which the selector refuses like any other wrong length.
int KeyBitsOf(const std::string& Key) { return Key.size() <= 64 ? int(Key.size() * 8) : 0; }

}  // namespace

std::string AESEncryptCBC(const std::string& Key, const std::string& IV, const std::string& Data,
                          int& Code) {
  // result is zero-filled up front, so a refusal returns zeros of Data's length. Empty Data
  // returns at once with Code 0, before the key is looked at.
  std::string result(Data.size(), '\0');
  Code = 0;
  if (Data.empty()) return result;
  uint8_t iv[16];
  CopyIV(IV, iv);
  TAESKeySchedule schedule;
  // A refused key length leaves the fresh schedule with Info 0. AESEncryptCBCBlocks then refuses
  // it, and that refusal becomes Code 1.
  AESSetEncryptKey(Bytes(Key), KeyBitsOf(Key), schedule);
  Code = AESEncryptCBCBlocks(Bytes(Data), Bytes(result), Data.size(), iv, schedule);
  BurnBytes(&schedule, sizeof(schedule));
  return result;
}

std::string AESEncryptCBC(const std::string& Key, const std::string& IV, const std::string& Data) {
  int code = 0;
  return AESEncryptCBC(Key, IV, Data, code);
}

std::string AESDecryptCBC(const std::string& Key, const std::string& IV, const std::string& Data) {
  std::string result(Data.size(), '\0');
  if (Data.empty()) return result;
  uint8_t iv[16];
  CopyIV(IV, iv);
  TAESKeySchedule schedule;
  // As with encryption, a refused key leaves Info at 0, the block call writes nothing, and result
  // stays all zeros.
  AESSetDecryptKey(Bytes(Key), KeyBitsOf(Key), schedule);
  AESDecryptCBCBlocks(Bytes(Data), Bytes(result), Data.size(), iv, schedule);
  BurnBytes(&schedule, sizeof(schedule));
  return result;
}

std::string AESDecryptWithIV(const std::string& Key, const std::string& Data) {
  // Data of 16 bytes or fewer is all IV, so nothing is decrypted and the result is empty. For
  // example, 20 bytes leave a 4-byte ciphertext that the core refuses. Its 4 zero bytes end in 0,
  // which fails the padding check.
  const std::string iv = Data.substr(0, std::min<size_t>(Data.size(), 16));
  const std::string cipher = Data.size() > 16 ? Data.substr(16) : std::string();
  std::string plain = AESDecryptCBC(Key, iv, cipher);
  if (plain.empty()) return plain;
  const unsigned p = uint8_t(plain.back());
  if (p < 1 || p > 16) return std::string();
  // The loop compares at most as many bytes as plain holds. For example, a block ending in three
  // bytes of 3 gives p = 3, and those three bytes are compared.
  const size_t checked = std::min<size_t>(p, plain.size());
  for (size_t k = 0; k < checked; ++k) {
    if (uint8_t(plain[plain.size() - 1 - k]) != p) return std::string();
  }
  // For example, 16 bytes ending in three bytes of 3 keep 13 bytes, while a whole block of 0x10
  // bytes keeps none.
  const size_t keep = plain.size() > p ? plain.size() - p : 0;
  return std::string(plain.data(), keep);
}

}  // namespace pdf
