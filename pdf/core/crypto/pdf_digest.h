#pragma once
// Message digests of the PDF engine: MD5 (RFC 1321) and SHA-256, SHA-384 and
// SHA-512 (FIPS 180-4), written here so that the engine depends on no crypto
// library.
//
// The SHA-2 digests are objects of a small class family: Init, any number of
// Update calls, Final. Final burns the state, so an object must be given Init
// again before further use; Update or Final on an object that is not
// initialised raise EDCP_hash("Hash not initialized") and hash nothing.
// MD5 is a set of plain functions over a context record plus byte-string
// helpers. Nothing here keeps shared state; any thread may use it.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "pdf/core/base/pdf_byte_array.h"

namespace pdf {

using TMD5Digest = std::array<uint8_t, 16>;
using TSHA256Digest = std::array<uint8_t, 32>;
using TSHA384Digest = std::array<uint8_t, 48>;
using TSHA512Digest = std::array<uint8_t, 64>;

// Raised by a digest object that is used before Init.
class EDCP_hash : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The abstract digest object.
class TDCP_hash {
 public:
  TDCP_hash() = default;
  TDCP_hash(const TDCP_hash&) = delete;
  TDCP_hash& operator=(const TDCP_hash&) = delete;
  virtual ~TDCP_hash() = default;

  // Starts a new digest (burns whatever state the object held).
  virtual void Init() = 0;
  // Pads, finishes, writes DigestSize() bytes to Digest and burns the state.
  virtual void Final(void* Digest) = 0;
  // Wipes lengths, buffer and chaining values and clears Initialized().
  virtual void Burn() = 0;
  // Feeds Size bytes of Buffer.
  virtual void Update(const void* Buffer, uint32_t Size) = 0;

  virtual uint32_t DigestSize() const = 0;
  bool Initialized() const { return fInitialized; }

 protected:
  // Raises EDCP_hash unless Init has run since the last Final or Burn.
  void CheckInitialized() const;

  bool fInitialized = false;
};

class TDCP_sha256 : public TDCP_hash {
 public:
  TDCP_sha256() = default;
  ~TDCP_sha256() override;
  void Init() override;
  void Final(void* Digest) override;
  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;
  uint32_t DigestSize() const override { return 32; }

 private:
  void Compress();

  uint32_t LenHi = 0, LenLo = 0;  // message length in bits
  uint32_t Index = 0;             // bytes waiting in HashBuffer
  uint32_t CurrentHash[8] = {};
  uint8_t HashBuffer[64] = {};
};

// Shared state and block function of SHA-384 and SHA-512.
class TDCP_sha512base : public TDCP_hash {
 public:
  ~TDCP_sha512base() override;
  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;

 protected:
  TDCP_sha512base() = default;
  void Compress();
  // Pads and compresses the final block(s); the chaining values then hold
  // the digest.
  void Finish();
  void WriteDigest(void* Digest, int Words) const;

  uint64_t LenHi = 0, LenLo = 0;  // message length in bits, 128-bit number
  uint32_t Index = 0;
  uint64_t CurrentHash[8] = {};
  uint8_t HashBuffer[128] = {};
};

class TDCP_sha384 : public TDCP_sha512base {
 public:
  void Init() override;
  void Final(void* Digest) override;
  uint32_t DigestSize() const override { return 48; }
};

class TDCP_sha512 : public TDCP_sha512base {
 public:
  void Init() override;
  void Final(void* Digest) override;
  uint32_t DigestSize() const override { return 64; }
};

// MD5 context: chaining state, bit count (low word first), partial block.
struct TMD5Context {
  uint32_t State[4];
  uint32_t Count[2];
  uint8_t Buffer[64];
};

void MD5Init(TMD5Context& Context);
void MD5Update(TMD5Context& Context, const void* Input, uint32_t Length);
// Writes the digest and wipes the context.
void MD5Final(TMD5Context& Context, TMD5Digest& Digest);

// One-shot helpers. SHA*OfBytes do not call Update for empty Data.
void SHA256OfBytes(const TZJQByteArray& Data, TSHA256Digest& Digest);
void SHA384OfBytes(const TZJQByteArray& Data, TSHA384Digest& Digest);
void SHA512OfBytes(const TZJQByteArray& Data, TSHA512Digest& Digest);
// MD5 of the bytes of S; the empty string gives the fixed empty-message digest.
void MD5OfString(const std::string& S, TMD5Digest& Digest);
// The 16 digest bytes as a byte string, in order.
std::string MD5DigestToString(const TMD5Digest& Digest);
// The 16 digest bytes as 32 lower-case hexadecimal characters.
std::string MD5DigestToHex(const TMD5Digest& Digest);

// Overwrites Size bytes at P with zeros in a way the compiler keeps.
void BurnBytes(void* P, size_t Size);

}  // namespace pdf
