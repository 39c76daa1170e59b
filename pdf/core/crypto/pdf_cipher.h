#pragma once
// Ciphers of the PDF engine: RC4 and AES (FIPS-197, 128-, 192- and 256-bit
// keys) in cipher-block chaining mode, written here so that the engine
// depends on no crypto library. Keys, IVs, data and results are byte strings.
// All state is local to a call or constant; any thread may call these.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pdf {

// Raised by RC4Crypt for an empty key (there is no keystream for it).
class ECipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ------------------------------------------------------------------ RC4

// RC4 keystream XOR Data, same length as Data. A fresh key schedule on every
// call, so the same call encrypts and decrypts. Only the first 256 key bytes
// take part. An empty key raises ECipherError before any output.
std::string RC4Crypt(const std::string& Key, const std::string& Data);

// ------------------------------------------------------------- AES core

// One direction's key schedule: up to 60 round-key words and an information
// word whose low byte is 16 × the number of rounds (160, 192 or 224) and
// whose other bytes are 0. The block operations refuse any other value.
struct TAESKeySchedule {
  uint32_t RoundKeys[60] = {};
  uint32_t Info = 0;
};

// Expand a key of KeyBits bits (128, 192 or 256). 0 on success; 1 for any
// other length, leaving the schedule untouched.
int AESSetEncryptKey(const uint8_t* Key, int KeyBits, TAESKeySchedule& Schedule);
// The same, with the round keys in the form of the equivalent inverse cipher.
int AESSetDecryptKey(const uint8_t* Key, int KeyBits, TAESKeySchedule& Schedule);

// One 16-byte block. 0 on success, 1 without output for a bad schedule.
int AESEncryptBlock(const uint8_t In[16], uint8_t Out[16], const TAESKeySchedule& Schedule);
int AESDecryptBlock(const uint8_t In[16], uint8_t Out[16], const TAESKeySchedule& Schedule);

// CBC over Length bytes, no padding. 1 with nothing written when Length is
// not a multiple of 16 or the schedule is refused; else 0. IV is the
// chaining buffer: it ends holding the last ciphertext block. In and Out may
// be the same buffer.
int AESEncryptCBCBlocks(const uint8_t* In, uint8_t* Out, size_t Length, uint8_t IV[16],
                        const TAESKeySchedule& Schedule);
int AESDecryptCBCBlocks(const uint8_t* In, uint8_t* Out, size_t Length, uint8_t IV[16],
                        const TAESKeySchedule& Schedule);

// ---------------------------------------------------------- AES wrappers
// Key: 16, 24 or 32 bytes. The IV (16 bytes; a shorter one is zero-extended,
// extra bytes are ignored) is copied, the caller's value never changes. When
// the core refuses (a key of another length, or Data not a whole number of
// blocks) the result has Data's length and is all zero.

// AES-CBC encryption with no padding; Code is 0 on success, 1 when refused.
std::string AESEncryptCBC(const std::string& Key, const std::string& IV, const std::string& Data,
                          int& Code);
std::string AESEncryptCBC(const std::string& Key, const std::string& IV, const std::string& Data);

// AES-CBC decryption with no padding; refusals are not reported.
std::string AESDecryptCBC(const std::string& Key, const std::string& IV, const std::string& Data);

// Data = 16-byte IV followed by ciphertext. Decrypts and removes the padding:
// the last byte p must be 1..16 and the last p bytes (as many as there are)
// must equal p. Bad padding, or no ciphertext at all, gives an empty result.
std::string AESDecryptWithIV(const std::string& Key, const std::string& Data);

}  // namespace pdf
