/*
 * Computes MD5 and the SHA-2 digests SHA-256, SHA-384 and SHA-512 over byte streams. The SHA-2
 * classes share one flow: Init loads the chaining values, and Update adds to the bit length and
 * hands bytes to AbsorbBytes, which calls the class's Compress on each full block. Final then pads
 * with PadLastBlock, appends the big-endian length, compresses, writes the chaining words
 * big-endian, and ends with Burn wiping everything. MD5 keeps its state in a caller-owned
 * TMD5Context and runs MD5Transform on each 64-byte block, little-endian throughout. The OfBytes
 * and OfString helpers split long inputs so each 32-bit Update size stays in range.
 */
#include "pdf/core/crypto/pdf_digest.h"

#include <algorithm>
#include <cstring>

#include "pdf/core/crypto/pdf_byte_order.h"

namespace pdf {

namespace {

// Round constants of SHA-256, one per round: Compress adds kSHA256K[i] in round i, so the array
// length must equal the 64 rounds.
constexpr uint32_t kSHA256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The 80 round constants of the shared SHA-384/SHA-512 block function, indexed by round like
// kSHA256K.
constexpr uint64_t kSHA512K[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL};

// Rotations built from two shifts; n must lie strictly between 0 and the word width, since a shift
// by the full width is undefined in C++. Every call in this file passes a constant in that range.
inline uint32_t Ror32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint64_t Ror64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }
inline uint32_t Rol32(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

using byte_order::LoadBE32;
using byte_order::LoadBE64;
using byte_order::LoadLE32;
using byte_order::StoreBE32;
using byte_order::StoreBE64;
using byte_order::StoreLE32;

// Feeds Size bytes of Buffer into the block buffer Block (Index bytes
// waiting), compressing each block as it fills.
template <uint32_t BlockSize, class CompressFn>
void AbsorbBytes(uint8_t (&Block)[BlockSize], uint32_t& Index, const void* Buffer, uint32_t Size,
                 CompressFn Compress) {
  // Size 0 skips the loop and leaves Block and Index untouched.
  const uint8_t* p = static_cast<const uint8_t*>(Buffer);
  while (Size > 0) {
    // Each pass copies at most the room left in the block, so a block is compressed as soon as it
    // fills. Example with BlockSize 64, Index 50 and Size 100: 14 bytes complete the block and it
    // is compressed, 64 more fill and compress a second one, and the last 22 stay behind with
    // Index 22.
    const uint32_t take = std::min<uint32_t>(Size, BlockSize - Index);
    std::memcpy(Block + Index, p, take);
    Index += take;
    p += take;
    Size -= take;
    // Compress reads the whole block, so it must run before Index returns to 0 and later bytes
    // overwrite the block.
    if (Index == BlockSize) {
      Compress();
      Index = 0;
    }
  }
}

// The SHA-2 padding: the byte 0x80, then zeros up to the length field of
// LengthSize bytes at the end of the block (after one more block when the
// field does not fit behind the message). The caller writes the length
// field and compresses the last block.
template <uint32_t BlockSize, uint32_t LengthSize, class CompressFn>
void PadLastBlock(uint8_t (&Block)[BlockSize], uint32_t& Index, CompressFn Compress) {
  // Index is below BlockSize on entry, because AbsorbBytes compresses a full block at once, so
  // there is always room for the 0x80 byte.
  Block[Index++] = 0x80;
  // With SHA-256 (64, 8), Index 55 becomes 56 after the 0x80 byte, which equals 64 - 8, so the
  // length still fits. Index 56 becomes 57, so the rest of the block is zeroed and compressed, and
  // a second block carries only zeros and the length.
  if (Index > BlockSize - LengthSize) {
    std::memset(Block + Index, 0, BlockSize - Index);
    Compress();
    Index = 0;
  }
  // Zeros the gap up to the length field; the gap is empty when Index already sits at BlockSize -
  // LengthSize. The length bytes themselves are left to the caller.
  std::memset(Block + Index, 0, BlockSize - LengthSize - Index);
}

}  // namespace

// Each store goes through a volatile lvalue, so the compiler may not drop the writes even when the
// memory is never read again, as with a local array about to leave scope.
void BurnBytes(void* P, size_t Size) {
  volatile uint8_t* v = static_cast<volatile uint8_t*>(P);
  while (Size--) *v++ = 0;
}

// Update and every Final call this first, so they throw before touching any state.
void TDCP_hash::CheckInitialized() const {
  if (!fInitialized) throw EDCP_hash("Hash not initialized");
}

// ---------------------------------------------------------------- SHA-256

TDCP_sha256::~TDCP_sha256() { Burn(); }

// Burn first clears the lengths, Index and buffer, so Init restarts cleanly even in the middle of
// a message. The flag is set only after the chaining values are loaded.
void TDCP_sha256::Init() {
  Burn();
  static constexpr uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(CurrentHash, kInit, sizeof(CurrentHash));
  fInitialized = true;
}

// Also run by the destructor and at the end of Final. Clearing fInitialized here is what makes a
// second Final or a later Update throw until Init runs again.
void TDCP_sha256::Burn() {
  LenHi = LenLo = 0;
  Index = 0;
  BurnBytes(CurrentHash, sizeof(CurrentHash));
  BurnBytes(HashBuffer, sizeof(HashBuffer));
  fInitialized = false;
}

// Processes the 64 bytes in HashBuffer as one block. The first 16 schedule words are read
// big-endian, the other 48 are mixed from earlier words, and 64 rounds update eight working copies
// of the chaining values, which are then added back in. HashBuffer must be completely filled
// beforehand, and it is wiped afterwards, so no byte of it survives a call.
void TDCP_sha256::Compress() {
  uint32_t W[64];
  for (int i = 0; i < 16; ++i) W[i] = LoadBE32(HashBuffer + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Ror32(W[i - 15], 7) ^ Ror32(W[i - 15], 18) ^ (W[i - 15] >> 3);
    const uint32_t s1 = Ror32(W[i - 2], 17) ^ Ror32(W[i - 2], 19) ^ (W[i - 2] >> 10);
    W[i] = W[i - 16] + s0 + W[i - 7] + s1;
  }
  uint32_t a = CurrentHash[0], b = CurrentHash[1], c = CurrentHash[2], d = CurrentHash[3];
  uint32_t e = CurrentHash[4], f = CurrentHash[5], g = CurrentHash[6], h = CurrentHash[7];
  // Eight rounds per loop pass with the variables rotating by name, so no
  // register moves are needed between rounds.
#define QUENDRAL_SHA256_ROUND(a, b, c, d, e, f, g, h, i)                                   \
  do {                                                                                     \
    const uint32_t t1 = h + (Ror32(e, 6) ^ Ror32(e, 11) ^ Ror32(e, 25)) + ((e & f) ^ (~e & g)) + \
                        kSHA256K[i] + W[i];                                                \
    const uint32_t t2 = (Ror32(a, 2) ^ Ror32(a, 13) ^ Ror32(a, 22)) + ((a & b) ^ (a & c) ^ (b & c)); \
    d += t1;                                                                               \
    h = t1 + t2;                                                                           \
  } while (0)
  // After eight rounds each name is back in its own slot, so every pass can start with the same
  // argument order; 64 is a multiple of 8.
  for (int i = 0; i < 64; i += 8) {
    QUENDRAL_SHA256_ROUND(a, b, c, d, e, f, g, h, i + 0);
    QUENDRAL_SHA256_ROUND(h, a, b, c, d, e, f, g, i + 1);
    QUENDRAL_SHA256_ROUND(g, h, a, b, c, d, e, f, i + 2);
    QUENDRAL_SHA256_ROUND(f, g, h, a, b, c, d, e, i + 3);
    QUENDRAL_SHA256_ROUND(e, f, g, h, a, b, c, d, i + 4);
    QUENDRAL_SHA256_ROUND(d, e, f, g, h, a, b, c, i + 5);
    QUENDRAL_SHA256_ROUND(c, d, e, f, g, h, a, b, i + 6);
    QUENDRAL_SHA256_ROUND(b, c, d, e, f, g, h, a, i + 7);
  }
#undef QUENDRAL_SHA256_ROUND
  // The working values are added to the previous chaining values modulo 2^32, forming the state
  // that the next block or Final builds on.
  CurrentHash[0] += a;
  CurrentHash[1] += b;
  CurrentHash[2] += c;
  CurrentHash[3] += d;
  CurrentHash[4] += e;
  CurrentHash[5] += f;
  CurrentHash[6] += g;
  CurrentHash[7] += h;
  // W and the buffer hold message-derived words; wiping them leaves only the chaining values in
  // memory.
  BurnBytes(W, sizeof(W));
  BurnBytes(HashBuffer, sizeof(HashBuffer));
}

void TDCP_sha256::Update(const void* Buffer, uint32_t Size) {
  CheckInitialized();
  // The length is kept in bits, as a 64-bit number split into two words. Size times 8 can exceed
  // 32 bits: Size 0x20000000 gives 0x100000000 bits, which adds 0 to LenLo and 1 to LenHi.
  const uint64_t bits = uint64_t(Size) * 8;
  const uint32_t oldLo = LenLo;
  LenLo += uint32_t(bits);
  // An unsigned sum that wrapped is smaller than its old value, so LenLo < oldLo detects the carry
  // into LenHi.
  LenHi += uint32_t(bits >> 32) + (LenLo < oldLo ? 1 : 0);
  // The length is counted here, before absorbing; padding is written without Update, so padding
  // bytes are never counted.
  AbsorbBytes(HashBuffer, Index, Buffer, Size, [this] { Compress(); });
}

void TDCP_sha256::Final(void* Digest) {
  CheckInitialized();
  // Index here is the number of trailing message bytes, 0 to 63, and the padding starts right
  // after them.
  PadLastBlock<64, 8>(HashBuffer, Index, [this] { Compress(); });
  // The bit length fills the last eight bytes, high word first, so together they form one
  // big-endian 64-bit number.
  StoreBE32(HashBuffer + 56, LenHi);
  StoreBE32(HashBuffer + 60, LenLo);
  Compress();
  uint8_t* out = static_cast<uint8_t*>(Digest);
  // Each chaining word is emitted big-endian, giving 32 bytes; Digest must have room for all of
  // them.
  for (int i = 0; i < 8; ++i) StoreBE32(out + 4 * i, CurrentHash[i]);
  // Burn wipes the state and clears the flag, so the object needs Init before it can hash again.
  Burn();
}

// ------------------------------------------------------- SHA-384 / SHA-512

TDCP_sha512base::~TDCP_sha512base() { Burn(); }

// Shared by SHA-384 and SHA-512, which differ only in Init and in how many words Final writes.
void TDCP_sha512base::Burn() {
  LenHi = LenLo = 0;
  Index = 0;
  BurnBytes(CurrentHash, sizeof(CurrentHash));
  BurnBytes(HashBuffer, sizeof(HashBuffer));
  fInitialized = false;
}

// Same structure as the SHA-256 block function, but on 64-bit words: 128-byte blocks, 16
// big-endian words widened to an 80-word schedule, and 80 rounds run as ten passes of eight.
void TDCP_sha512base::Compress() {
  uint64_t W[80];
  for (int i = 0; i < 16; ++i) W[i] = LoadBE64(HashBuffer + 8 * i);
  for (int i = 16; i < 80; ++i) {
    const uint64_t s0 = Ror64(W[i - 15], 1) ^ Ror64(W[i - 15], 8) ^ (W[i - 15] >> 7);
    const uint64_t s1 = Ror64(W[i - 2], 19) ^ Ror64(W[i - 2], 61) ^ (W[i - 2] >> 6);
    W[i] = W[i - 16] + s0 + W[i - 7] + s1;
  }
  uint64_t a = CurrentHash[0], b = CurrentHash[1], c = CurrentHash[2], d = CurrentHash[3];
  uint64_t e = CurrentHash[4], f = CurrentHash[5], g = CurrentHash[6], h = CurrentHash[7];
#define QUENDRAL_SHA512_ROUND(a, b, c, d, e, f, g, h, i)                                       \
  do {                                                                                         \
    const uint64_t t1 = h + (Ror64(e, 14) ^ Ror64(e, 18) ^ Ror64(e, 41)) + ((e & f) ^ (~e & g)) + \
                        kSHA512K[i] + W[i];                                                    \
    const uint64_t t2 = (Ror64(a, 28) ^ Ror64(a, 34) ^ Ror64(a, 39)) + ((a & b) ^ (a & c) ^ (b & c)); \
    d += t1;                                                                                   \
    h = t1 + t2;                                                                               \
  } while (0)
  for (int i = 0; i < 80; i += 8) {
    QUENDRAL_SHA512_ROUND(a, b, c, d, e, f, g, h, i + 0);
    QUENDRAL_SHA512_ROUND(h, a, b, c, d, e, f, g, i + 1);
    QUENDRAL_SHA512_ROUND(g, h, a, b, c, d, e, f, i + 2);
    QUENDRAL_SHA512_ROUND(f, g, h, a, b, c, d, e, i + 3);
    QUENDRAL_SHA512_ROUND(e, f, g, h, a, b, c, d, i + 4);
    QUENDRAL_SHA512_ROUND(d, e, f, g, h, a, b, c, i + 5);
    QUENDRAL_SHA512_ROUND(c, d, e, f, g, h, a, b, i + 6);
    QUENDRAL_SHA512_ROUND(b, c, d, e, f, g, h, a, i + 7);
  }
#undef QUENDRAL_SHA512_ROUND
  // These sums wrap modulo 2^64.
  CurrentHash[0] += a;
  CurrentHash[1] += b;
  CurrentHash[2] += c;
  CurrentHash[3] += d;
  CurrentHash[4] += e;
  CurrentHash[5] += f;
  CurrentHash[6] += g;
  CurrentHash[7] += h;
  BurnBytes(W, sizeof(W));
  BurnBytes(HashBuffer, sizeof(HashBuffer));
}

// LenLo is a full 64-bit word here, and Size * 8 stays below 2^35, so at most one carry per call
// can reach LenHi.
void TDCP_sha512base::Update(const void* Buffer, uint32_t Size) {
  CheckInitialized();
  const uint64_t bits = uint64_t(Size) * 8;
  const uint64_t oldLo = LenLo;
  LenLo += bits;
  if (LenLo < oldLo) ++LenHi;
  AbsorbBytes(HashBuffer, Index, Buffer, Size, [this] { Compress(); });
}

// Does no initialisation check of its own; each Final calls CheckInitialized before calling this.
void TDCP_sha512base::Finish() {
  // The length field is 16 bytes of a 128-byte block: Index 111 still leaves room for it after the
  // 0x80 byte, while Index 112 spills into a second block.
  PadLastBlock<128, 16>(HashBuffer, Index, [this] { Compress(); });
  // The 128-bit bit count is written big-endian, LenHi then LenLo, in bytes 112 to 127.
  StoreBE64(HashBuffer + 112, LenHi);
  StoreBE64(HashBuffer + 120, LenLo);
  Compress();
}

// Words is the number of 64-bit chaining words to write, 8 bytes each: 6 gives the 48-byte SHA-384
// result and 8 the 64-byte SHA-512 one.
void TDCP_sha512base::WriteDigest(void* Digest, int Words) const {
  uint8_t* out = static_cast<uint8_t*>(Digest);
  for (int i = 0; i < Words; ++i) StoreBE64(out + 8 * i, CurrentHash[i]);
}

// Same steps as SHA-512 Init but with SHA-384's own starting chaining values; block function,
// padding and length handling are shared.
void TDCP_sha384::Init() {
  Burn();
  static constexpr uint64_t kInit[8] = {0xcbbb9d5dc1059ed8ULL, 0x629a292a367cd507ULL,
                                        0x9159015a3070dd17ULL, 0x152fecd8f70e5939ULL,
                                        0x67332667ffc00b31ULL, 0x8eb44a8768581511ULL,
                                        0xdb0c2e0d64f98fa7ULL, 0x47b5481dbefa4fa4ULL};
  std::memcpy(CurrentHash, kInit, sizeof(CurrentHash));
  fInitialized = true;
}

void TDCP_sha384::Final(void* Digest) {
  CheckInitialized();
  Finish();
  // SHA-384 outputs only the first six of the eight chaining words.
  WriteDigest(Digest, 6);
  Burn();
}

void TDCP_sha512::Init() {
  Burn();
  static constexpr uint64_t kInit[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL,
                                        0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
                                        0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                                        0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};
  std::memcpy(CurrentHash, kInit, sizeof(CurrentHash));
  fInitialized = true;
}

void TDCP_sha512::Final(void* Digest) {
  CheckInitialized();
  Finish();
  WriteDigest(Digest, 8);
  Burn();
}

// -------------------------------------------------------------------- MD5

namespace {

// The four MD5 round functions, used in turn for steps 1-16, 17-32, 33-48 and 49-64.
inline uint32_t MD5F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t MD5G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t MD5H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t MD5I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// One MD5 step: add the round function, a message word and a constant to a, rotate left by s, then
// add b. Only a changes; callers rotate the variable names instead of moving values.
#define QUENDRAL_MD5_STEP(f, a, b, c, d, x, s, ac) \
  a = b + Rol32(a + f(b, c, d) + (x) + uint32_t(ac), s)

// Compresses one 64-byte block into State. Block is read as sixteen little-endian words, each of
// the four rounds of sixteen steps visits every word once in its own order, and the results are
// added back into State modulo 2^32.
void MD5Transform(uint32_t State[4], const uint8_t Block[64]) {
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE32(Block + 4 * i);

  QUENDRAL_MD5_STEP(MD5F, a, b, c, d, x[0], 7, 0xd76aa478);
  QUENDRAL_MD5_STEP(MD5F, d, a, b, c, x[1], 12, 0xe8c7b756);
  QUENDRAL_MD5_STEP(MD5F, c, d, a, b, x[2], 17, 0x242070db);
  QUENDRAL_MD5_STEP(MD5F, b, c, d, a, x[3], 22, 0xc1bdceee);
  QUENDRAL_MD5_STEP(MD5F, a, b, c, d, x[4], 7, 0xf57c0faf);
  QUENDRAL_MD5_STEP(MD5F, d, a, b, c, x[5], 12, 0x4787c62a);
  QUENDRAL_MD5_STEP(MD5F, c, d, a, b, x[6], 17, 0xa8304613);
  QUENDRAL_MD5_STEP(MD5F, b, c, d, a, x[7], 22, 0xfd469501);
  QUENDRAL_MD5_STEP(MD5F, a, b, c, d, x[8], 7, 0x698098d8);
  QUENDRAL_MD5_STEP(MD5F, d, a, b, c, x[9], 12, 0x8b44f7af);
  QUENDRAL_MD5_STEP(MD5F, c, d, a, b, x[10], 17, 0xffff5bb1);
  QUENDRAL_MD5_STEP(MD5F, b, c, d, a, x[11], 22, 0x895cd7be);
  QUENDRAL_MD5_STEP(MD5F, a, b, c, d, x[12], 7, 0x6b901122);
  QUENDRAL_MD5_STEP(MD5F, d, a, b, c, x[13], 12, 0xfd987193);
  QUENDRAL_MD5_STEP(MD5F, c, d, a, b, x[14], 17, 0xa679438e);
  QUENDRAL_MD5_STEP(MD5F, b, c, d, a, x[15], 22, 0x49b40821);

  QUENDRAL_MD5_STEP(MD5G, a, b, c, d, x[1], 5, 0xf61e2562);
  QUENDRAL_MD5_STEP(MD5G, d, a, b, c, x[6], 9, 0xc040b340);
  QUENDRAL_MD5_STEP(MD5G, c, d, a, b, x[11], 14, 0x265e5a51);
  QUENDRAL_MD5_STEP(MD5G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
  QUENDRAL_MD5_STEP(MD5G, a, b, c, d, x[5], 5, 0xd62f105d);
  QUENDRAL_MD5_STEP(MD5G, d, a, b, c, x[10], 9, 0x02441453);
  QUENDRAL_MD5_STEP(MD5G, c, d, a, b, x[15], 14, 0xd8a1e681);
  QUENDRAL_MD5_STEP(MD5G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
  QUENDRAL_MD5_STEP(MD5G, a, b, c, d, x[9], 5, 0x21e1cde6);
  QUENDRAL_MD5_STEP(MD5G, d, a, b, c, x[14], 9, 0xc33707d6);
  QUENDRAL_MD5_STEP(MD5G, c, d, a, b, x[3], 14, 0xf4d50d87);
  QUENDRAL_MD5_STEP(MD5G, b, c, d, a, x[8], 20, 0x455a14ed);
  QUENDRAL_MD5_STEP(MD5G, a, b, c, d, x[13], 5, 0xa9e3e905);
  QUENDRAL_MD5_STEP(MD5G, d, a, b, c, x[2], 9, 0xfcefa3f8);
  QUENDRAL_MD5_STEP(MD5G, c, d, a, b, x[7], 14, 0x676f02d9);
  QUENDRAL_MD5_STEP(MD5G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

  QUENDRAL_MD5_STEP(MD5H, a, b, c, d, x[5], 4, 0xfffa3942);
  QUENDRAL_MD5_STEP(MD5H, d, a, b, c, x[8], 11, 0x8771f681);
  QUENDRAL_MD5_STEP(MD5H, c, d, a, b, x[11], 16, 0x6d9d6122);
  QUENDRAL_MD5_STEP(MD5H, b, c, d, a, x[14], 23, 0xfde5380c);
  QUENDRAL_MD5_STEP(MD5H, a, b, c, d, x[1], 4, 0xa4beea44);
  QUENDRAL_MD5_STEP(MD5H, d, a, b, c, x[4], 11, 0x4bdecfa9);
  QUENDRAL_MD5_STEP(MD5H, c, d, a, b, x[7], 16, 0xf6bb4b60);
  QUENDRAL_MD5_STEP(MD5H, b, c, d, a, x[10], 23, 0xbebfbc70);
  QUENDRAL_MD5_STEP(MD5H, a, b, c, d, x[13], 4, 0x289b7ec6);
  QUENDRAL_MD5_STEP(MD5H, d, a, b, c, x[0], 11, 0xeaa127fa);
  QUENDRAL_MD5_STEP(MD5H, c, d, a, b, x[3], 16, 0xd4ef3085);
  QUENDRAL_MD5_STEP(MD5H, b, c, d, a, x[6], 23, 0x04881d05);
  QUENDRAL_MD5_STEP(MD5H, a, b, c, d, x[9], 4, 0xd9d4d039);
  QUENDRAL_MD5_STEP(MD5H, d, a, b, c, x[12], 11, 0xe6db99e5);
  QUENDRAL_MD5_STEP(MD5H, c, d, a, b, x[15], 16, 0x1fa27cf8);
  QUENDRAL_MD5_STEP(MD5H, b, c, d, a, x[2], 23, 0xc4ac5665);

  QUENDRAL_MD5_STEP(MD5I, a, b, c, d, x[0], 6, 0xf4292244);
  QUENDRAL_MD5_STEP(MD5I, d, a, b, c, x[7], 10, 0x432aff97);
  QUENDRAL_MD5_STEP(MD5I, c, d, a, b, x[14], 15, 0xab9423a7);
  QUENDRAL_MD5_STEP(MD5I, b, c, d, a, x[5], 21, 0xfc93a039);
  QUENDRAL_MD5_STEP(MD5I, a, b, c, d, x[12], 6, 0x655b59c3);
  QUENDRAL_MD5_STEP(MD5I, d, a, b, c, x[3], 10, 0x8f0ccc92);
  QUENDRAL_MD5_STEP(MD5I, c, d, a, b, x[10], 15, 0xffeff47d);
  QUENDRAL_MD5_STEP(MD5I, b, c, d, a, x[1], 21, 0x85845dd1);
  QUENDRAL_MD5_STEP(MD5I, a, b, c, d, x[8], 6, 0x6fa87e4f);
  QUENDRAL_MD5_STEP(MD5I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
  QUENDRAL_MD5_STEP(MD5I, c, d, a, b, x[6], 15, 0xa3014314);
  QUENDRAL_MD5_STEP(MD5I, b, c, d, a, x[13], 21, 0x4e0811a1);
  QUENDRAL_MD5_STEP(MD5I, a, b, c, d, x[4], 6, 0xf7537e82);
  QUENDRAL_MD5_STEP(MD5I, d, a, b, c, x[11], 10, 0xbd3af235);
  QUENDRAL_MD5_STEP(MD5I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
  QUENDRAL_MD5_STEP(MD5I, b, c, d, a, x[9], 21, 0xeb86d391);

  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  // Only x is wiped; Block is the caller's buffer or input and is left as it is.
  BurnBytes(x, sizeof(x));
}

#undef QUENDRAL_MD5_STEP

}  // namespace

// Loads the four starting chaining words and zeroes the bit count, from which MD5Update derives
// the buffer position.
void MD5Init(TMD5Context& Context) {
  Context.Count[0] = Context.Count[1] = 0;
  Context.State[0] = 0x67452301;
  Context.State[1] = 0xefcdab89;
  Context.State[2] = 0x98badcfe;
  Context.State[3] = 0x10325476;
  std::memset(Context.Buffer, 0, sizeof(Context.Buffer));
}

void MD5Update(TMD5Context& Context, const void* Input, uint32_t Length) {
  const uint8_t* p = static_cast<const uint8_t*>(Input);
  // Bytes already waiting in Buffer, taken from the bit count before this call adds to it: bits /
  // 8 modulo 64.
  uint32_t index = (Context.Count[0] >> 3) & 0x3F;
  // The bit count is a 64-bit number in two words. Length << 3 keeps the low 32 bits of Length *
  // 8, a wrapped add shows as a sum smaller than bitsLo and carries one, and Length >> 29 supplies
  // the three bits shifted out.
  const uint32_t bitsLo = Length << 3;
  Context.Count[0] += bitsLo;
  if (Context.Count[0] < bitsLo) ++Context.Count[1];
  Context.Count[1] += Length >> 29;

  const uint32_t partLen = 64 - index;
  uint32_t i = 0;
  // Something is compressed only when the input reaches the end of the buffered block. Example
  // with index 10 and Length 200: 54 bytes complete Buffer and it is transformed, the blocks at
  // input offsets 54 and 118 are transformed straight from Input, and i stops at 182, leaving 18
  // bytes to copy to Buffer[0].
  if (Length >= partLen) {
    std::memcpy(Context.Buffer + index, p, partLen);
    MD5Transform(Context.State, Context.Buffer);
    for (i = partLen; i + 63 < Length; i += 64) MD5Transform(Context.State, p + i);
    index = 0;
  }
  // The rest, shorter than a block, waits in Buffer; a short input is appended after the bytes
  // already there.
  if (Length > i) std::memcpy(Context.Buffer + index, p + i, Length - i);
}

void MD5Final(TMD5Context& Context, TMD5Digest& Digest) {
  // The count is captured before padding, since the MD5Update calls below add the padding and
  // length bytes to Count.
  uint8_t bits[8];
  StoreLE32(bits, Context.Count[0]);
  StoreLE32(bits + 4, Context.Count[1]);
  const uint32_t index = (Context.Count[0] >> 3) & 0x3F;
  // Padding brings the last block to exactly 56 bytes so the 8 length bytes finish it: index 55
  // gives 1 byte, and index 56 gives 64, pushing the length into one more block.
  const uint32_t padLen = index < 56 ? 56 - index : 120 - index;
  // Only the first byte is 0x80; the remaining 63 are zero-initialised.
  static constexpr uint8_t kPadding[64] = {0x80};
  MD5Update(Context, kPadding, padLen);
  // After these 8 bytes the block is full and MD5Update has transformed it, so State holds the
  // digest.
  MD5Update(Context, bits, 8);
  // State words are written little-endian.
  for (int i = 0; i < 4; ++i) StoreLE32(Digest.data() + 4 * i, Context.State[i]);
  // Wipes the whole context, Count included; it must pass through MD5Init again before reuse.
  BurnBytes(&Context, sizeof(Context));
}

// ------------------------------------------------------------------ helpers

namespace {

// Runs one digest object over Data; Out must match the size the Hash writes, which the typed
// wrappers below pair up. The object is local, so its destructor burns whatever Final left.
template <class Hash, class Digest>
void DigestOfBytes(const TZJQByteArray& Data, Digest& Out) {
  Hash hash;
  hash.Init();
  // Update takes 32-bit sizes; longer data goes in pieces.
  size_t done = 0;
  // Empty Data skips the loop and Final pads a zero-length message. Each piece is at most
  // 0x40000000 bytes, so 2^32 bytes of Data go in as four pieces.
  while (done < Data.size()) {
    const uint32_t piece = uint32_t(std::min<size_t>(Data.size() - done, 0x40000000u));
    hash.Update(Data.data() + done, piece);
    done += piece;
  }
  hash.Final(Out.data());
}

}  // namespace

// Each wrapper pairs an algorithm with the digest array of its output size.
void SHA256OfBytes(const TZJQByteArray& Data, TSHA256Digest& Digest) {
  DigestOfBytes<TDCP_sha256>(Data, Digest);
}

void SHA384OfBytes(const TZJQByteArray& Data, TSHA384Digest& Digest) {
  DigestOfBytes<TDCP_sha384>(Data, Digest);
}

void SHA512OfBytes(const TZJQByteArray& Data, TSHA512Digest& Digest) {
  DigestOfBytes<TDCP_sha512>(Data, Digest);
}

void MD5OfString(const std::string& S, TMD5Digest& Digest) {
  if (S.empty()) {
    static constexpr TMD5Digest kEmpty = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                          0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    Digest = kEmpty;
    return;
  }
  TMD5Context context;
  MD5Init(context);
  size_t done = 0;
  // Same chunking as DigestOfBytes, with pieces of at most 0x10000000 bytes; the loop never runs
  // with a zero length because the empty string has already returned.
  while (done < S.size()) {
    const uint32_t piece = uint32_t(std::min<size_t>(S.size() - done, 0x10000000u));
    MD5Update(context, S.data() + done, piece);
    done += piece;
  }
  MD5Final(context, Digest);
}

std::string MD5DigestToString(const TMD5Digest& Digest) {
  // Copies all 16 bytes by explicit length, so zero bytes in the digest are kept rather than
  // ending the string.
  return std::string(reinterpret_cast<const char*>(Digest.data()), Digest.size());
}

std::string MD5DigestToHex(const TMD5Digest& Digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (uint8_t b : Digest) {
    // High nibble first: byte 0x9a yields '9' then 'a'.
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

}  // namespace pdf
