#pragma once
// The encryption of Type 1 font programs: the eexec-encrypted private part
// (key 55665) and the charstrings and Subrs inside it (key 4330), both with
// the published cipher c1 = 52845, c2 = 22719 on a 16-bit key.

#include <cstdint>
#include <string>
#include <string_view>

namespace pdf {

inline constexpr uint16_t kType1EexecKey = 55665;
inline constexpr uint16_t kType1CharStringKey = 4330;

// Decrypts Cipher with the key and drops the first Skip plain bytes (nothing
// remains when Skip is not below the length).
std::string Type1Decrypt(std::string_view Cipher, uint16_t Key, size_t Skip);

// Decrypts into Out (which is cleared first); the same result as
// Type1Decrypt, without a new allocation when Out already has room.
void Type1DecryptInto(std::string_view Cipher, uint16_t Key, size_t Skip, std::string& Out);

// The eexec portion decrypted: when it contains "eexec", decryption starts one
// byte after the end of the first occurrence, otherwise at its first byte;
// the first four plain bytes are dropped. A portion written in hexadecimal
// (its first four bytes after white space are hex digits, as the Type 1
// format tells the two forms apart) is turned into bytes first.
std::string Type1DecryptEexec(std::string_view Portion);

// Whether an encrypted portion is in hexadecimal form, and its bytes (white
// space skipped; the first other byte ends it).
bool IsType1HexPortion(std::string_view Portion);
std::string Type1HexToBinary(std::string_view Portion);

}  // namespace pdf
