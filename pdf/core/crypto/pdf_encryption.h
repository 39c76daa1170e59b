#pragma once
// The standard security handler: from the values of the /Encrypt dictionary of
// a PDF file, decides whether a password is the user or the owner password,
// derives the file key and the per-object keys, and decrypts the bytes of
// strings and streams. It reads no objects: pdf/core/objects/
// pdf_object_security.h reads the trailer into it and applies it to objects.
//
// Supported: RC4 with 40- to 128-bit keys (revisions 2 to 4), AES-128 (the
// AESV2 crypt filter, revision 4) and AES-256 (the AESV3 crypt filter,
// revisions 5 and 6). Permissions are decoded but never enforced; nothing
// here encrypts.
//
// Passwords are UTF-16. They become bytes in Windows-1252 for revisions 2 to
// 4 (characters outside it become '?') and in UTF-8, cut to 127 bytes, for
// revisions 5 and 6.
//
// How the document uses the handler (one TPDFSecurityHandler per document):
//   1. ExtractEncryption(handler, trailer) after the cross-reference data is
//      read: reads the /Encrypt dictionary (resolving an indirect one through
//      its reference) and the first /ID string. Encrypted() then answers.
//   2. When the trailer's /Encrypt is a dictionary or a reference:
//      SetPassword(u"") and then SetPassword(password); the second call
//      decides. Neither IsUserPassword() nor IsOwnerPassword(): the load ends
//      with the wrong-password result.
//   3. Each indirect object, once, the first time it is used (not objects
//      inside object streams: their stream was decrypted as a whole): when
//      CanDecrypt(), mark it decrypted, key := ObjectKey(number, generation);
//      when the key is not empty, DecryptPDFObject(handler, key, object). When CanDecrypt()
//      is false nothing is marked (the test is repeated on the next use).
//   4. When a password was accepted and the trailer has no /ID:
//      DecryptDocument(handler, host) decrypts the whole document at once and
//      removes its encryption; then GetID(trailer) gives the trailer a new /ID.
// Tests and other callers may also fill the record directly (SetEncryption,
// SetFileID). All byte strings are std::string (any byte value). A handler
// is used by one thread at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pdf {

// Cipher of strings and streams.
enum TPDFEncryptionAlgorithm { eaRC4, eaAES128, eaAES256 };

// Result of Encrypted().
enum TPDFEncrypted {
  peDecrypted = 0,          // no /Encrypt
  peEncrypted = 1,          // a supported standard security handler
  peUnknownEncryption = 2,  // /Encrypt present but not supported
};

// Key class, set at the start of each password check.
enum TPDFEncryptionStrength {
  esStd,
  es128Bit,
  esAES128Bit,
  esAES256Bit,
  es48Bit,
  esVariable,
  esAES256BitAcroX,
};

// Permission bits decoded from /P (sets as bit masks of 1 << value).
enum TPDFPermission { ppCanPrint, ppCanCopy, ppCanChange, ppCanAddNotes };
enum TPDFExtraPermission { ppCanFillFields, ppCanCopyAccess, ppCanAssemble, ppCanPrintFull };
using TPDFPermissions = uint8_t;
using TPDFExtraPermissions = uint8_t;

// The /Encrypt dictionary as the handler understands it.
struct TPDFEncryption {
  bool DictionaryPresent = false;  // the trailer has an /Encrypt entry (of any kind)
  bool Extracted = false;          // /Encrypt has been read into this record
  int32_t Length = 0;              // key length in bits
  int32_t R = 0;                   // revision
  int32_t V = 0;                   // algorithm version; 0 means "not supported"
  std::string O, U;                // /O and /U
  std::string OE, UE, Perms;       // /OE, /UE, /Perms (revisions 5 and 6)
  uint32_t P = 0;                  // /P permission bits
  TPDFEncryptionAlgorithm Algorithm = eaRC4;
  int32_t DictionaryObjNum = 0;  // object number of an indirect /Encrypt, else 0
  bool EncryptMetadata = true;   // false only when a revision 4-6 dictionary says so
};

// Plain values of an /Encrypt dictionary, as a reader finds them. Absent
// entries keep their defaults. Numbers are given as read (any double);
// TakeEncryptValues checks their range.
struct TPDFEncryptValues {
  std::string Filter;                    // name bytes of /Filter
  double V = 0, R = 0;                   // /V, /R (numbers; 0 when absent)
  double Length = 40;                    // /Length
  std::string O, U, OE, UE, Perms;       // strings, else empty
  std::optional<double> P;               // /P when it is a number
  std::optional<bool> EncryptMetadata;   // /EncryptMetadata when a Boolean
  bool StdCFFilters = false;             // /StrF and /StmF both the name /StdCF
  std::string CFM;                       // /CF /StdCF /CFM name bytes, when /CF /StdCF is a dictionary
  std::optional<double> CFLength;        // /CF /StdCF /Length when a number
};

// Fills Encryption from the values of a dictionary whose kind the reader has
// checked (DictionaryPresent, Extracted and DictionaryObjNum are left as they
// are). Unsupported filters, versions, revisions and crypt-filter methods
// leave V at 0. An RC4 crypt filter (/CFM /V2) without /Length takes the
// dictionary's /Length (40 when absent). Out-of-range numbers never reach undefined conversions: /V
// and /R that are not small whole numbers are unsupported; an RC4 key length
// outside 40..128 bits counts as 128 bits (the key length the checks use for
// such values); AES keys are 128 or 256 bits whatever the file says.
void TakeEncryptValues(const TPDFEncryptValues& Values, TPDFEncryption& Encryption);

// /P as a number: one that is not negative is rounded and its low 32 bits
// kept, a negative one is taken as a 32-bit integer (also its low 32 bits);
// NaN and values beyond the 64-bit range give 0.
uint32_t PermissionBits(double P);

// UTF-16 to Windows-1252 bytes; characters it lacks become '?'.
std::string WideToWindows1252(std::u16string_view S);

// The revision 6 password hash: SHA-256 of Input, then rounds of AES-128-CBC
// and SHA-256/384/512 over (Password, K, U) repeated 64 times, until round 63
// or later ends with a last byte of at most round - 31. Password is used as
// given (callers cut it to 127 bytes); U is empty for user-password hashes
// and the first 48 bytes of /U for owner-password hashes. 32 bytes.
std::string CalculateVer6Hash(std::string_view Input, std::string_view Password, std::string_view U);

// The 32-byte password padding string of the standard handler.
const std::string& PasswordPadding();

// A document's security state and the algorithms over it.
class TPDFSecurityHandler {
 public:
  // ---------------------------------------------------------------- input

  // The record of the /Encrypt dictionary; resets the accepted password.
  void SetEncryption(const TPDFEncryption& Encryption);
  // Replaces the record alone: the accepted password, the keys, the
  // permissions and the key class stay (the document's encryption was
  // removed after a password had been accepted).
  void ReplaceEncryptionRecord(const TPDFEncryption& Encryption) { FEncryption = Encryption; }
  const TPDFEncryption& Encryption() const { return FEncryption; }

  // The first item of the trailer's /ID when it is a string. ClearFileID:
  // the trailer has no /ID (or its first item is no string): nothing of it
  // enters the key.
  void SetFileID(std::string ID) { FFileID = std::move(ID); }
  void ClearFileID() { FFileID.clear(); }
  const std::string& FileID() const { return FFileID; }

  // ------------------------------------------------------------- queries

  // peDecrypted without /Encrypt (DictionaryPresent false); peEncrypted when
  // the record holds a supported handler (V != 0); peUnknownEncryption
  // otherwise.
  TPDFEncrypted Encrypted() const;
  // Encrypted() is peEncrypted and the user or the owner password was
  // accepted.
  bool CanDecrypt() const;

  // ------------------------------------------------------ password checks

  // Each leaves the derived key in EncryptionKey() (revisions 5 and 6 only
  // when accepted). Without encryption each accepts only the empty password.
  // Unsupported encryption accepts nothing. Short /O, /U, /OE, /UE and
  // /Perms strings never make a check read outside them: they simply fail.
  bool CheckUserPassword(std::u16string_view Password);
  bool CheckOwnerPassword(std::u16string_view Password);

  // The document's password setting: clears both flags; a password accepted
  // by CheckUserPassword sets IsUserPassword() and the file key; then one
  // accepted by CheckOwnerPassword sets IsOwnerPassword() and the file key,
  // except the empty password for AES-256 (never an owner password). Neither
  // accepted: password and file key are cleared.
  void SetPassword(std::u16string_view Password);

  // Clears password, flags, keys and the record (document reset).
  void Reset();

  // --------------------------------------------------------- decryption

  // The key of indirect object ObjNum GenNum: empty for the object holding
  // the /Encrypt dictionary; the file key for AES-256; otherwise the first
  // n + 5 bytes (at most 16) of MD5(file key, low 3 bytes of ObjNum, low 2
  // bytes of GenNum [, "sAlT" for AES-128]), n the file key's length.
  // Empty as well when no password was accepted.
  std::string ObjectKey(int32_t ObjNum, int32_t GenNum) const;

  // Decrypts one string's or stream's bytes under Key: AES (IV in the first
  // 16 bytes, padding removed; bad padding gives an empty result) unless the
  // cipher is RC4. An empty key gives std::nullopt and changes nothing: RC4
  // has no keystream for it.
  std::optional<std::string> DecryptBytes(const std::string& Key, const std::string& Data) const;

  // ----------------------------------------------------------- state

  const std::u16string& Password() const { return FPassword; }
  bool IsUserPassword() const { return FIsUserPassword; }
  bool IsOwnerPassword() const { return FIsOwnerPassword; }
  const std::string& EncryptionKey() const { return FEncryptionKey; }
  // The file key of the accepted password.
  const std::string& IndObjEncKey() const { return FIndObjEncKey; }
  TPDFEncryptionStrength EncryptionStrength() const { return FEncryptionStrength; }
  uint32_t PermKey() const { return FPermKey; }
  TPDFPermissions Permissions() const { return FPermissions; }
  TPDFExtraPermissions ExtraPermissions() const { return FExtraPermissions; }

 private:
  void SetKeyClass();
  size_t KeyBytes() const;
  bool Revision3Rules() const;
  std::string PasswordBytes(std::u16string_view Password) const;
  // The user (Owner false) or owner password check of either family.
  bool CheckPassword(std::u16string_view Password, bool Owner);
  // Revisions 2 to 4.
  std::string ComputeFileKey(const std::string& PasswordBytes) const;
  std::string ComputeU(const std::string& FileKey) const;
  bool CheckUserBytes(const std::string& PasswordBytes);
  bool CheckOwnerBytes(const std::string& PasswordBytes);
  // Revisions 5 and 6.
  std::string AES256Hash(const std::string& PasswordBytes, std::string_view Salt,
                         std::string_view UserKey) const;
  bool CheckUserAES256(const std::string& PasswordBytes);
  bool CheckOwnerAES256(const std::string& PasswordBytes);
  void ApplyPerms(const std::string& FileKey);
  void DecodePermissions();

  TPDFEncryption FEncryption;
  std::string FFileID;
  std::u16string FPassword;
  bool FIsUserPassword = false;
  bool FIsOwnerPassword = false;
  std::string FEncryptionKey;
  std::string FIndObjEncKey;
  TPDFEncryptionStrength FEncryptionStrength = esStd;
  uint32_t FPermKey = 0;
  TPDFPermissions FPermissions = 0;
  TPDFExtraPermissions FExtraPermissions = 0;
};

}  // namespace pdf
