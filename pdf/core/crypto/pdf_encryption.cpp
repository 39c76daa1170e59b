/*
 * Implements the standard PDF security handler. TakeEncryptValues turns raw /Encrypt values into a
 * TPDFEncryption record, and SetEncryption loads that record into TPDFSecurityHandler and derives
 * its permissions and key class. SetPassword runs the user check and then the owner check through
 * CheckPassword, which takes the MD5/RC4 path for revisions 2 to 4 or the SHA-2/AES path for
 * revisions 5 and 6. Each check overwrites FEncryptionKey, so SetPassword copies it into
 * FIndObjEncKey only right after an acceptance. ObjectKey derives per-object keys from
 * FIndObjEncKey, and DecryptBytes applies them. For revisions 2 to 4 the file ID enters the key,
 * so SetFileID must come before the checks.
 */
#include "pdf/core/crypto/pdf_encryption.h"

#include <cmath>

#include "pdf/core/base/pdf_byte_array.h"
#include "pdf/core/crypto/pdf_cipher.h"
#include "pdf/core/crypto/pdf_digest.h"
#include "pdf/core/base/pdf_unicode.h"

namespace pdf {

namespace {

// Cap on the UTF-8 password bytes for revisions 5 and 6; PasswordBytes cuts longer passwords to
// this many bytes before hashing.
constexpr size_t kMaxAES256PasswordBytes = 127;

std::string MD5Bytes(const std::string& S) {
  TMD5Digest digest;
  MD5OfString(S, digest);
  return MD5DigestToString(digest);
}

// Little-endian, least significant byte first: 0xFFFFFFFC gives FC FF FF FF. ComputeFileKey
// appends /P this way.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = char((v >> (8 * i)) & 0xFF);
  return s;
}

// A whole number from the file, or nullopt when V is not finite or beyond
// the 32-bit range (which no valid entry of the dictionary needs).
std::optional<int32_t> SmallInteger(double V) {
  // The range test comes before the cast so the conversion stays defined. In range, nearbyint
  // rounds to nearest (ties to even in the default mode), so 4.0 gives 4 and 2.5 gives 2.
  if (!std::isfinite(V) || V < -2147483648.0 || V > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(std::nearbyint(V));
}

// RC4 key length in bits: 40..128 as given; anything else counts as 128 bits,
// which is also the key length the checks derive for such values.
int32_t RC4KeyLength(std::optional<double> Bits) {
  if (!Bits || !std::isfinite(*Bits)) return 128;
  // Example: 56.4 rounds to 56 and is returned, while 20 or 200 fall to 128 below. A CFLength so
  // large that times 8 overflows to infinity ends at 128 on the line above.
  const double rounded = std::nearbyint(*Bits);
  if (rounded < 40 || rounded > 128) return 128;
  return static_cast<int32_t>(rounded);
}

// The 8 bytes of Source at Offset when Source is long enough to carry
// salts (48 bytes), else 8 zero bytes.
std::string_view Salt(const std::string& Source, size_t Offset) {
  // Static so the returned view stays valid after the call. An /O or /U shorter than 48 bytes
  // therefore hashes with eight zero salt bytes.
  static const std::string kZero(8, '\0');
  if (Source.size() < 48) return kZero;
  return std::string_view(Source).substr(Offset, 8);
}

// Adapts a byte string to the TZJQByteArray that the digest functions take.
TZJQByteArray ToByteArray(std::string_view S) { return TZJQByteArray(S.begin(), S.end()); }

template <size_t N>
std::string DigestString(const std::array<uint8_t, N>& D) {
  // Copies the N digest bytes verbatim, zero bytes included, so digests compare and concatenate as
  // ordinary byte strings.
  return std::string(reinterpret_cast<const char*>(D.data()), N);
}

// Indexed by byte value minus 0x80: entry i is the UTF-16 unit that WideToWindows1252 writes as
// byte 0x80 + i.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

const std::string& PasswordPadding() {
  // The explicit length 32 is needed because the literal contains a zero byte that would otherwise
  // end the string early.
  static const std::string kPadding(
      "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
      "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
      32);
  return kPadding;
}

uint32_t PermissionBits(double P) {
  if (!std::isfinite(P)) return 0;
  const double rounded = std::nearbyint(P);
  // Beyond the 64-bit range there are no low 32 bits to keep.
  if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) return 0;
  // Going through int64_t and then uint64_t keeps the two's-complement low bits: -4 becomes
  // 0xFFFFFFFC, and 4294967300 (2^32 + 4) becomes 4.
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(rounded)));
}

std::string WideToWindows1252(std::u16string_view S) {
  std::string out;
  out.reserve(S.size());
  for (char16_t c : S) {
    // Units 0x00..0x7F and 0xA0..0xFF are written as the byte of the same value; only other units
    // need the table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(char(c));
      continue;
    }
    // A unit not found in the table, such as anything above 0xFF, stays '?'; a surrogate pair
    // gives two '?' bytes.
    char byte = '?';
    for (int i = 0; i < 32; ++i)
      if (kWindows1252High[i] == c) byte = char(0x80 + i);
    out.push_back(byte);
  }
  return out;
}

void TakeEncryptValues(const TPDFEncryptValues& Values, TPDFEncryption& E) {
  // Every field is reset first, so each early return below leaves V at 0, which Encrypted()
  // reports as peUnknownEncryption.
  E.Length = 0;
  E.R = 0;
  E.V = 0;
  E.O.clear();
  E.U.clear();
  E.OE.clear();
  E.UE.clear();
  E.Perms.clear();
  E.P = 0;
  E.Algorithm = eaRC4;
  E.EncryptMetadata = true;
  if (Values.Filter != "Standard") return;
  const auto v = SmallInteger(Values.V);
  const auto r = SmallInteger(Values.R);
  // A /V or /R that is NaN, infinite or beyond 32 bits makes the dictionary unsupported.
  if (!v || !r) return;
  auto takeCommon = [&] {
    E.R = *r;
    E.V = *v;
    E.O = Values.O;
    E.U = Values.U;
    // An absent /P gives 0, which DecodePermissions turns into no permissions.
    E.P = Values.P ? PermissionBits(*Values.P) : 0;
  };
  if ((*v == 1 || *v == 2) && (*r == 2 || *r == 3)) {
    takeCommon();
    // Only V 1 with R 2 is fixed at 40 bits. V 2 or R 3 reads /Length, so /V 1 /R 3 /Length 128
    // gives 128.
    E.Length = (*v == 2 || *r == 3) ? RC4KeyLength(Values.Length) : 40;
    return;
  }
  // Versions 4 and 5 need /StrF and /StmF both naming /StdCF; any other crypt-filter setup stays
  // unsupported.
  if (!Values.StdCFFilters) return;
  // The crypt filter's /Length is a byte count.
  const std::optional<double> cfBits =
      Values.CFLength ? std::optional<double>(*Values.CFLength * 8) : std::nullopt;
  if (*v == 4 && *r == 4 && (Values.CFM == "AESV2" || Values.CFM == "V2")) {
    takeCommon();
    if (Values.EncryptMetadata) E.EncryptMetadata = *Values.EncryptMetadata;
    if (Values.CFM == "AESV2") {
      // AES-128 ignores any /Length in the file.
      E.Length = 128;
      E.Algorithm = eaAES128;
    } else {
      // Without a length in the crypt filter the dictionary's /Length
      // applies (40 when that is absent too): files written so with 128-bit
      // keys would otherwise never open.
      E.Length = RC4KeyLength(cfBits ? cfBits : std::optional<double>(Values.Length));
    }
    return;
  }
  // R 5 and R 6 share this branch; SetKeyClass later tells them apart by R.
  if (*v == 5 && (*r == 5 || *r == 6) && Values.CFM == "AESV3") {
    takeCommon();
    if (Values.EncryptMetadata) E.EncryptMetadata = *Values.EncryptMetadata;
    E.OE = Values.OE;
    E.UE = Values.UE;
    E.Perms = Values.Perms;
    E.Length = 256;
    E.Algorithm = eaAES256;
  }
}

// Input is the password plus a salt (plus /U for owner checks), as built by AES256Hash; the first
// K is its SHA-256.
std::string CalculateVer6Hash(std::string_view Input, std::string_view Password, std::string_view U) {
  TSHA256Digest d256;
  SHA256OfBytes(ToByteArray(Input), d256);
  std::string K = DigestString(d256);
  for (int round = 0;; ++round) {
    std::string block;
    block.reserve(Password.size() + K.size() + U.size());
    block.append(Password).append(K).append(U);
    // K1 is the block repeated 64 times. It is encrypted under the first 16 bytes of K with the
    // next 16 as IV, which exist because K is always 32 bytes or longer.
    std::string K1;
    K1.reserve(block.size() * 64);
    for (int i = 0; i < 64; ++i) K1 += block;
    // K1 is a whole number of blocks: (password + 32/48/64 + 0/48) * 64.
    const std::string E = AESEncryptCBC(K.substr(0, 16), K.substr(16, 16), K1);
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += uint8_t(E[i]);
    const TZJQByteArray data = ToByteArray(E);
    // The byte sum mod 3 equals the 16-byte number mod 3, since 256 leaves remainder 1 mod 3. Its
    // value picks SHA-256, SHA-384 or SHA-512, so the next K is 32, 48 or 64 bytes.
    switch (sum % 3) {
      case 0:
        SHA256OfBytes(data, d256);
        K = DigestString(d256);
        break;
      case 1: {
        TSHA384Digest d384;
        SHA384OfBytes(data, d384);
        K = DigestString(d384);
        break;
      }
      default: {
        TSHA512Digest d512;
        SHA512OfBytes(data, d512);
        K = DigestString(d512);
        break;
      }
    }
    // From round 286 on the condition always holds, so the loop ends.
    if (round >= 63 && int(uint8_t(E.back())) <= round - 31) break;
  }
  // Only the first 32 bytes of the last K form the hash, whichever SHA-2 produced it.
  return K.substr(0, 32);
}

// ------------------------------------------------------------ the handler

void TPDFSecurityHandler::SetEncryption(const TPDFEncryption& Encryption) {
  // Password state from a previous record is dropped so an old key never applies to the new
  // dictionary; permissions and key class are then recomputed.
  FEncryption = Encryption;
  FPassword.clear();
  FIsUserPassword = false;
  FIsOwnerPassword = false;
  FEncryptionKey.clear();
  FIndObjEncKey.clear();
  DecodePermissions();
  SetKeyClass();
}

// Assigning a default-constructed handler also clears the file ID, not just the record and keys.
void TPDFSecurityHandler::Reset() {
  *this = TPDFSecurityHandler();
}

TPDFEncrypted TPDFSecurityHandler::Encrypted() const {
  if (!FEncryption.DictionaryPresent) return peDecrypted;
  // A present but unsupported dictionary reaches here with V 0 from TakeEncryptValues.
  return FEncryption.V != 0 ? peEncrypted : peUnknownEncryption;
}

bool TPDFSecurityHandler::CanDecrypt() const {
  return Encrypted() == peEncrypted && (FIsUserPassword || FIsOwnerPassword);
}

void TPDFSecurityHandler::DecodePermissions() {
  const uint32_t p = FEncryption.P;
  // FPermKey keeps the raw bits; the two sets keep only the mapped ones.
  FPermKey = p;
  FPermissions = 0;
  FExtraPermissions = 0;
  // Bit values 4..32 feed FPermissions and 256..2048 feed FExtraPermissions; for example, P
  // 0xFFFFFFFC sets all eight.
  if (p & 4) FPermissions |= 1 << ppCanPrint;
  if (p & 8) FPermissions |= 1 << ppCanChange;
  if (p & 16) FPermissions |= 1 << ppCanCopy;
  if (p & 32) FPermissions |= 1 << ppCanAddNotes;
  if (p & 256) FExtraPermissions |= 1 << ppCanFillFields;
  if (p & 512) FExtraPermissions |= 1 << ppCanCopyAccess;
  if (p & 1024) FExtraPermissions |= 1 << ppCanAssemble;
  if (p & 2048) FExtraPermissions |= 1 << ppCanPrintFull;
}

void TPDFSecurityHandler::SetKeyClass() {
  const int32_t length = FEncryption.Length;
  // Example: Length 56 gives esVariable. A length of 128, below 40 or above 128 (such as 256)
  // gives es128Bit before the algorithm overrides it.
  if (length == 40) FEncryptionStrength = esStd;
  else if (length > 40 && length < 128) FEncryptionStrength = esVariable;
  else FEncryptionStrength = es128Bit;
  // The algorithm wins over the length: AES-256 is esAES256Bit with R 5 and esAES256BitAcroX
  // otherwise.
  if (FEncryption.Algorithm == eaAES128) FEncryptionStrength = esAES128Bit;
  else if (FEncryption.Algorithm == eaAES256)
    FEncryptionStrength = FEncryption.R == 5 ? esAES256Bit : esAES256BitAcroX;
}

size_t TPDFSecurityHandler::KeyBytes() const {
  // Example: Length 40 is esStd and falls to the default of 5 bytes, while Length 56 is esVariable
  // and gives 7. The AES-256 checks never call this.
  switch (FEncryptionStrength) {
    case es128Bit:
    case esAES128Bit:
      return 16;
    case esVariable:
      return size_t(FEncryption.Length / 8);  // 41..127 bits: 5..15 bytes
    default:
      return 5;
  }
}

bool TPDFSecurityHandler::Revision3Rules() const {
  // So a 128-bit key under R 2 still gets the 50 MD5 rounds and the 16-byte /U comparison; only
  // 40-bit R 2 keeps the simple rules.
  return FEncryption.R > 2 || FEncryptionStrength != esStd;
}

std::string TPDFSecurityHandler::PasswordBytes(std::u16string_view Password) const {
  if (FEncryption.Algorithm != eaAES256) return WideToWindows1252(Password);
  std::string bytes = WideToUTF8(Password);
  if (bytes.size() > kMaxAES256PasswordBytes) bytes.resize(kMaxAES256PasswordBytes);
  return bytes;
}

// ------------------------------------------------------- revisions 2 to 4

std::string TPDFSecurityHandler::ComputeFileKey(const std::string& PasswordBytes) const {
  const size_t n = KeyBytes();
  // The password is padded or cut to exactly 32 bytes: "ab" becomes "ab" plus the first 30 padding
  // bytes.
  std::string input = (PasswordBytes + PasswordPadding()).substr(0, 32);
  input += FEncryption.O;
  input += Le32(FEncryption.P);
  input += FFileID;
  // Four 0xFF bytes are added only when the record leaves metadata unencrypted, which
  // TakeEncryptValues allows for V 4 and V 5 alone.
  if (!FEncryption.EncryptMetadata) input += std::string(4, '\xFF');
  std::string digest = MD5Bytes(input);
  // Each of the 50 rounds hashes only the first n bytes of the previous digest, e.g. 7 bytes for a
  // 56-bit key.
  if (Revision3Rules())
    for (int i = 0; i < 50; ++i) digest = MD5Bytes(digest.substr(0, n));
  return digest.substr(0, n);
}

std::string TPDFSecurityHandler::ComputeU(const std::string& FileKey) const {
  // Without revision 3 rules, /U is RC4 of the 32-byte padding under the file key.
  if (!Revision3Rules()) return RC4Crypt(FileKey, PasswordPadding());
  // With revision 3 rules, the 16-byte MD5 of padding and file ID is encrypted 20 times; the last
  // 19 passes use the file key with each byte XORed with i.
  std::string value = RC4Crypt(FileKey, MD5Bytes(PasswordPadding() + FFileID));
  std::string key = FileKey;
  for (int i = 1; i <= 19; ++i) {
    for (size_t k = 0; k < key.size(); ++k) key[k] = char(uint8_t(FileKey[k]) ^ i);
    value = RC4Crypt(key, value);
  }
  return value;
}

bool TPDFSecurityHandler::CheckUserBytes(const std::string& PasswordBytes) {
  // FEncryptionKey is set before comparing, so it holds the derived key even when the password is
  // refused.
  FEncryptionKey = ComputeFileKey(PasswordBytes);
  const std::string computed = ComputeU(FEncryptionKey);
  // 32 bytes are compared only for 40-bit keys under R 2, where ComputeU returns 32; otherwise
  // ComputeU returns 16 and only those are compared.
  const size_t compared = (FEncryption.Length == 40 && FEncryption.R < 3) ? 32 : 16;
  const std::string& fileU = FEncryption.U;
  if (fileU.size() < compared || computed.size() < compared) return false;
  return fileU.compare(0, compared, computed, 0, compared) == 0;
}

bool TPDFSecurityHandler::CheckOwnerBytes(const std::string& PasswordBytes) {
  const size_t n = KeyBytes();
  // The owner key uses only the padded owner password; /O, /P and the file ID do not enter it.
  std::string digest = MD5Bytes((PasswordBytes + PasswordPadding()).substr(0, 32));
  if (Revision3Rules())
    for (int i = 0; i < 50; ++i) digest = MD5Bytes(digest);
  const std::string ownerKey = digest.substr(0, n);
  std::string user;
  // R 2 decrypts /O once; other revisions undo the 20 RC4 passes in reverse order, with keys XORed
  // with 19 down to 0.
  if (FEncryption.R == 2) {
    user = RC4Crypt(ownerKey, FEncryption.O);
  } else {
    user = FEncryption.O;
    std::string key = ownerKey;
    for (int i = 19; i >= 0; --i) {
      for (size_t k = 0; k < key.size(); ++k) key[k] = char(uint8_t(ownerKey[k]) ^ i);
      user = RC4Crypt(key, user);
    }
  }
  // The decrypted /O is taken as user password bytes; if the user check accepts it, the owner
  // password is accepted and the file key is left in FEncryptionKey.
  return CheckUserBytes(user);
}

// ------------------------------------------------------ revisions 5 and 6

std::string TPDFSecurityHandler::AES256Hash(const std::string& PasswordBytes, std::string_view Salt,
                                            std::string_view UserKey) const {
  std::string input = PasswordBytes;
  input.append(Salt).append(UserKey);
  // Revision 5 is a single SHA-256; revision 6 passes the same input to the iterated hash, which
  // uses the password and user key again in its rounds.
  if (FEncryption.R == 5) {
    TSHA256Digest d;
    SHA256OfBytes(ToByteArray(input), d);
    return DigestString(d);
  }
  return CalculateVer6Hash(input, PasswordBytes, UserKey);
}

bool TPDFSecurityHandler::CheckUserAES256(const std::string& PasswordBytes) {
  const std::string& U = FEncryption.U;
  // In /U, bytes 0..31 are the hash, 32..39 the validation salt and 40..47 the key salt; U and UE
  // need 32 bytes before any slicing.
  if (U.size() < 32 || FEncryption.UE.size() < 32) return false;
  if (AES256Hash(PasswordBytes, Salt(U, 32), {}) != std::string_view(U).substr(0, 32)) return false;
  const std::string intermediate = AES256Hash(PasswordBytes, Salt(U, 40), {});
  // The second hash, made with the key salt, decrypts the first 32 bytes of /UE under a zero IV
  // into the file key.
  FEncryptionKey = AESDecryptCBC(intermediate, std::string(16, '\0'), FEncryption.UE.substr(0, 32));
  ApplyPerms(FEncryptionKey);
  return true;
}

bool TPDFSecurityHandler::CheckOwnerAES256(const std::string& PasswordBytes) {
  const std::string& O = FEncryption.O;
  if (O.size() < 32 || FEncryption.OE.size() < 32) return false;
  // Owner hashes also cover the first 48 bytes of /U (fewer when /U is shorter).
  const std::string_view userKey = std::string_view(FEncryption.U).substr(0, 48);
  if (AES256Hash(PasswordBytes, Salt(O, 32), userKey) != std::string_view(O).substr(0, 32))
    return false;
  const std::string intermediate = AES256Hash(PasswordBytes, Salt(O, 40), userKey);
  FEncryptionKey = AESDecryptCBC(intermediate, std::string(16, '\0'), FEncryption.OE.substr(0, 32));
  ApplyPerms(FEncryptionKey);
  return true;
}

void TPDFSecurityHandler::ApplyPerms(const std::string& FileKey) {
  if (FEncryption.Perms.size() < 16) return;
  // The first block alone decides; with a zero IV it does not depend on
  // any later block.
  const std::string plain = AESDecryptCBC(FileKey, std::string(16, '\0'), FEncryption.Perms.substr(0, 16));
  // Without the marker the dictionary's /P stays; the password is accepted either way, since
  // ApplyPerms reports nothing.
  if (plain.compare(9, 3, "adb") != 0) return;
  uint32_t p = 0;
  // Bytes 0..3 hold P little-endian: FC FF FF FF gives 0xFFFFFFFC.
  for (int i = 0; i < 4; ++i) p |= uint32_t(uint8_t(plain[i])) << (8 * i);
  // The decrypted value overrides /P, and DecodePermissions runs again only when the two differ.
  if (p != FEncryption.P) {
    FEncryption.P = p;
    DecodePermissions();
  }
}

// -------------------------------------------------------- the checks

bool TPDFSecurityHandler::CheckPassword(std::u16string_view Password, bool Owner) {
  // The key class is recomputed from the current record on every check, so KeyBytes and
  // Revision3Rules follow a record replaced since SetEncryption.
  SetKeyClass();
  switch (Encrypted()) {
    case peDecrypted:
      // Without encryption only the empty password passes, and no key is left behind.
      FEncryptionKey.clear();
      return Password.empty();
    case peUnknownEncryption:
      return false;
    case peEncrypted:
      break;
  }
  const std::string bytes = PasswordBytes(Password);
  if (FEncryption.Algorithm == eaAES256) return Owner ? CheckOwnerAES256(bytes) : CheckUserAES256(bytes);
  return Owner ? CheckOwnerBytes(bytes) : CheckUserBytes(bytes);
}

bool TPDFSecurityHandler::CheckUserPassword(std::u16string_view Password) {
  return CheckPassword(Password, false);
}

bool TPDFSecurityHandler::CheckOwnerPassword(std::u16string_view Password) {
  return CheckPassword(Password, true);
}

void TPDFSecurityHandler::SetPassword(std::u16string_view Password) {
  FIsUserPassword = false;
  FIsOwnerPassword = false;
  // The user check runs first and the owner check second. Each overwrites FEncryptionKey, so the
  // key is copied right after each acceptance, and an accepted owner password's key wins.
  if (CheckUserPassword(Password)) {
    FIsUserPassword = true;
    FPassword = Password;
    FIndObjEncKey = FEncryptionKey;
  }
  const bool aes256 = FEncryptionStrength == esAES256Bit || FEncryptionStrength == esAES256BitAcroX;
  // For AES-256 the empty password is never an owner password; the check is
  // not even run for it.
  if (!(aes256 && Password.empty()) && CheckOwnerPassword(Password)) {
    FIsOwnerPassword = true;
    FPassword = Password;
    FIndObjEncKey = FEncryptionKey;
  }
  // Refused by both checks: the password and per-object key are cleared, though FEncryptionKey
  // keeps the key from the last check.
  if (!FIsUserPassword && !FIsOwnerPassword) {
    FPassword.clear();
    FIndObjEncKey.clear();
  }
}

// ------------------------------------------------------------ decryption

std::string TPDFSecurityHandler::ObjectKey(int32_t ObjNum, int32_t GenNum) const {
  if (!CanDecrypt()) return {};
  // Strings of the /Encrypt dictionary itself are never decrypted; a DictionaryObjNum of 0 means
  // the dictionary is direct.
  if (FEncryption.DictionaryObjNum != 0 && ObjNum == FEncryption.DictionaryObjNum) return {};
  // The file key of the accepted password (the key of the last check may
  // belong to a password that was tried and refused).
  if (FEncryption.Algorithm == eaAES256) return FIndObjEncKey;
  if (FIndObjEncKey.empty()) return {};
  std::string input = FIndObjEncKey;
  // Example: object 300, generation 0 appends 2C 01 00 00 00. A 5-byte file key then gives a
  // 10-byte object key; a 16-byte file key is capped at 16.
  const uint32_t num = uint32_t(ObjNum), gen = uint32_t(GenNum);
  input += char(num & 0xFF);
  input += char((num >> 8) & 0xFF);
  input += char((num >> 16) & 0xFF);
  input += char(gen & 0xFF);
  input += char((gen >> 8) & 0xFF);
  // For AES-128 the four salt bytes go after the object bytes, before hashing.
  if (FEncryptionStrength == esAES128Bit) input += "sAlT";
  return MD5Bytes(input).substr(0, std::min<size_t>(FIndObjEncKey.size() + 5, 16));
}

std::optional<std::string> TPDFSecurityHandler::DecryptBytes(const std::string& Key,
                                                             const std::string& Data) const {
  if (Key.empty()) return std::nullopt;
  // Both AES algorithms take this path, with the key used as given.
  if (FEncryption.Algorithm != eaRC4) return AESDecryptWithIV(Key, Data);
  return RC4Crypt(Key, Data);
}

}  // namespace pdf
