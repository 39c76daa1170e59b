/*
 * Tests the standard security handler against qpdf and on its own. Each parameterized case builds
 * the plain PDF, encrypts it with qpdf options, scans the /Encrypt values and /ID, and sets up a
 * handler in SetUp. The tests then compare the handler's password checks, file key and stream
 * decryption with what qpdf wrote and reports. The remaining tests feed hand-made values to
 * TakeEncryptValues, PermissionBits, WideToWindows1252, DecryptBytes and CalculateVer6Hash,
 * including short, random and out-of-range input. Tests that need qpdf skip themselves when the
 * command is missing.
 */
#include "pdf/core/crypto/pdf_encryption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <set>

#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/core/crypto/pdf_cipher.h"
#include "pdf/core/crypto/pdf_digest.h"
#include "pdf/core/base/pdf_unicode.h"
#include "pdf/core/crypto/pdf_encryption_test_util.h"

namespace pdf {
namespace {

using testing::FromHex;
using testing::PlainPdf;
using testing::QpdfFileKey;
using testing::QpdfWorkspace;
using testing::ScanEncryption;
using testing::SetUpHandler;
using testing::ToHex;

// One way of encrypting the plain file with qpdf.
struct QpdfCase {
  const char* name;
  // The arguments go through the shell, so '' passes an empty password; "-- plain.pdf enc.pdf" is
  // appended after them.
  const char* options;  // before "--"
  const char* user;     // UTF-8
  const char* owner;
  // The revision that TakeEncryptValues must find in the scanned dictionary.
  int R;
  TPDFEncryptionAlgorithm algorithm;
  // Expected size of ObjectKey: 40-bit RC4 gives 5 file-key bytes plus 5 = 10, 128-bit keys are
  // capped at 16, and AES-256 uses the 32-byte file key itself.
  size_t objectKeyBytes;
};

// The umlaut cases pass non-ASCII UTF-8 passwords; literals are split after \x escapes so a
// following letter such as "e" is not read as another hex digit.
const QpdfCase kCases[] = {
    {"rc4_40", "--allow-weak-crypto --encrypt u o 40", "u", "o", 2, eaRC4, 10},
    {"rc4_40_empty_user", "--allow-weak-crypto --encrypt '' o 40", "", "o", 2, eaRC4, 10},
    {"rc4_128", "--allow-weak-crypto --encrypt user owner 128 --use-aes=n", "user", "owner", 3, eaRC4, 16},
    {"rc4_128_empty_user", "--allow-weak-crypto --encrypt '' owner 128 --use-aes=n", "", "owner", 3, eaRC4, 16},
    {"rc4_128_v4", "--allow-weak-crypto --encrypt user owner 128 --use-aes=n --force-V4", "user", "owner", 4,
     eaRC4, 16},
    {"aes_128", "--encrypt user owner 128 --use-aes=y", "user", "owner", 4, eaAES128, 16},
    {"aes_128_empty_user", "--encrypt '' owner 128 --use-aes=y", "", "owner", 4, eaAES128, 16},
    {"aes_128_plain_metadata", "--encrypt user owner 128 --use-aes=y --cleartext-metadata", "user", "owner", 4,
     eaAES128, 16},
    {"aes_256_r5", "--encrypt user owner 256 --force-R5", "user", "owner", 5, eaAES256, 32},
    {"aes_256_r6", "--encrypt user owner 256", "user", "owner", 6, eaAES256, 32},
    {"aes_256_r6_empty_user", "--encrypt '' owner 256", "", "owner", 6, eaAES256, 32},
    {"rc4_128_umlauts", "--allow-weak-crypto --encrypt 'Gr\xC3\xBC\xC3\x9F" "e' '\xC3\x96l' 128 --use-aes=n",
     "Gr\xC3\xBC\xC3\x9F" "e", "\xC3\x96l", 3, eaRC4, 16},
    {"aes_256_r6_umlauts", "--encrypt 'Gr\xC3\xBC\xC3\x9F" "e' '\xE2\x82\xAC" "uro' 256",
     "Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC" "uro", 6, eaAES256, 32},
};

// The handler takes UTF-16 passwords while the cases store them as UTF-8.
std::u16string Utf16(const std::string& utf8) { return UTF8ToWide(utf8); }

// Encrypts the plain file with qpdf once per case and keeps what the tests
// compare against.
class QpdfEncryptedTest : public ::testing::TestWithParam<QpdfCase> {
 protected:
  void SetUp() override {
    if (!ws_.available()) GTEST_SKIP() << "qpdf not available";
    ws_.Write("plain.pdf", PlainPdf());
    const QpdfCase& c = GetParam();
    // Disabling object streams keeps every object as plain "N 0 obj" text that RawStream and
    // ScanEncryption can find; preserving stream data keeps the content bytes equal to the plain
    // ones after decryption.
    const int status = ws_.Run(std::string("--object-streams=disable --stream-data=preserve ") + c.options + " -- plain.pdf enc.pdf");
    // Exit status 3 is qpdf's success with warnings, so it is accepted as well.
    ASSERT_TRUE(status == 0 || status == 3) << "qpdf failed for " << c.name;
    encrypted_ = ws_.Read("enc.pdf");
    auto scanned = ScanEncryption(encrypted_);
    ASSERT_TRUE(scanned.has_value());
    SetUpHandler(*scanned, handler_);
  }

  // The raw data of stream object Num in the encrypted file, found by a scan.
  std::string RawStream(int Num) const {
    // The leading newline keeps object 4 from matching inside "14 0 obj".
    const size_t header = encrypted_.find("\n" + std::to_string(Num) + " 0 obj");
    if (header == std::string::npos) return {};
    const size_t length = encrypted_.find("/Length ", header);
    const size_t stream = encrypted_.find("stream", header);
    if (length == std::string::npos || stream == std::string::npos) return {};
    // Six is the length of "stream"; the end-of-line after it is either CR LF or LF and is
    // skipped.
    size_t start = stream + 6;
    if (encrypted_[start] == '\r') ++start;
    if (encrypted_[start] == '\n') ++start;
    // Only a direct /Length is read: stoul parses the leading digits of the 12 characters after
    // "/Length " and stops at the first non-digit.
    return encrypted_.substr(start, std::stoul(encrypted_.substr(length + 8, 12)));
  }

  // Each test gets a fresh fixture, so its scratch folder holds only that case's files.
  QpdfWorkspace ws_;
  std::string encrypted_;
  TPDFSecurityHandler handler_;
};

TEST_P(QpdfEncryptedTest, PasswordsAndFileKeyAgreeWithQpdf) {
  const QpdfCase& c = GetParam();
  EXPECT_EQ(handler_.Encryption().R, c.R);
  EXPECT_EQ(handler_.Encryption().Algorithm, c.algorithm);
  ASSERT_EQ(handler_.Encrypted(), peEncrypted);

  // Wrong passwords must fail for every revision, including RC4 where a check compares only a
  // prefix of /U.
  EXPECT_TRUE(handler_.CheckUserPassword(Utf16(c.user)));
  EXPECT_FALSE(handler_.CheckUserPassword(u"wrong"));
  EXPECT_TRUE(handler_.CheckOwnerPassword(Utf16(c.owner)));
  EXPECT_FALSE(handler_.CheckOwnerPassword(u"wrong"));

  // qpdf opened with the owner password reports the file key it uses, the reference for both
  // passwords below.
  const auto qpdfKey = QpdfFileKey(ws_, "enc.pdf", c.owner);
  ASSERT_TRUE(qpdfKey.has_value());

  handler_.SetPassword(Utf16(c.user));
  EXPECT_TRUE(handler_.IsUserPassword());
  EXPECT_TRUE(handler_.CanDecrypt());
  // The user password must yield the same key qpdf computed.
  EXPECT_EQ(ToHex(handler_.IndObjEncKey()), ToHex(*qpdfKey));

  handler_.SetPassword(Utf16(c.owner));
  EXPECT_TRUE(handler_.IsOwnerPassword());
  // Once the owner password matches, the handler reports owner, not user, access.
  EXPECT_FALSE(handler_.IsUserPassword());
  EXPECT_EQ(ToHex(handler_.IndObjEncKey()), ToHex(*qpdfKey));

  handler_.SetPassword(u"wrong");
  EXPECT_FALSE(handler_.IsUserPassword());
  EXPECT_FALSE(handler_.IsOwnerPassword());
  EXPECT_FALSE(handler_.CanDecrypt());
  // A failed password clears the file key, so no object key can be derived from it.
  EXPECT_TRUE(handler_.IndObjEncKey().empty());
  EXPECT_TRUE(handler_.ObjectKey(4, 0).empty());

  // The program opens every file with the empty password: accepted exactly
  // when the user password is empty (the owner passwords here are not).
  handler_.SetPassword(u"");
  EXPECT_EQ(handler_.CanDecrypt(), std::string(c.user).empty());
}

TEST_P(QpdfEncryptedTest, StreamsDecryptToThePlainData) {
  const QpdfCase& c = GetParam();
  handler_.SetPassword(Utf16(c.user));
  ASSERT_TRUE(handler_.CanDecrypt());

  // qpdf numbers the objects anew: the page's /Contents names the stream.
  const size_t contents = encrypted_.find("/Contents ");
  ASSERT_NE(contents, std::string::npos);
  // atoi reads the object number and stops at the space before "0 R".
  const int num = std::atoi(encrypted_.c_str() + contents + 10);
  const std::string key = handler_.ObjectKey(num, 0);
  EXPECT_EQ(key.size(), c.objectKeyBytes);
  const std::string raw = RawStream(num);
  ASSERT_FALSE(raw.empty());
  // The result is empty-optional only when decryption cannot run at all; a value here means the
  // key and algorithm were usable.
  const auto plain = handler_.DecryptBytes(key, raw);
  ASSERT_TRUE(plain.has_value());
  // The same text PlainPdf writes into object 4.
  EXPECT_EQ(*plain, "BT /F1 12 Tf 72 712 Td (Hello encrypted world) Tj ET\n");

  // Another object's key differs (except for AES-256, whose key is the file
  // key), and so does the result under it.
  if (c.algorithm != eaAES256) {
    // RC4 and AES-128 mix the object number into the key, so the neighbouring number must give
    // another key and another result.
    EXPECT_NE(handler_.ObjectKey(num + 1, 0), key);
    EXPECT_NE(handler_.DecryptBytes(handler_.ObjectKey(num + 1, 0), raw), plain);
  }
  // The /Encrypt dictionary's own object has no key.
  EXPECT_TRUE(handler_.ObjectKey(handler_.Encryption().DictionaryObjNum, 0).empty());
}

// Test names come from QpdfCase::name, which holds only letters, digits and underscores as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(Qpdf, QpdfEncryptedTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Encrypts the plain file with qpdf OPTIONS and sets up a handler for it.
bool EncryptWithQpdf(const QpdfWorkspace& ws, const std::string& options, TPDFSecurityHandler& handler,
                     const std::string& name = "enc.pdf") {
  // Same steps as SetUp, but failures return false so tests outside the fixture can assert on
  // them.
  ws.Write("plain.pdf", PlainPdf());
  const int status = ws.Run("--object-streams=disable --stream-data=preserve " + options + " -- plain.pdf " + name);
  if (status != 0 && status != 3) return false;
  const auto scanned = ScanEncryption(ws.Read(name));
  if (!scanned) return false;
  SetUpHandler(*scanned, handler);
  return true;
}

// An empty owner password opens an RC4 file as owner (qpdf writes the user
// password as owner password when none is given, so both are empty here),
// but is never an owner password for AES-256: such a file needs its user
// password.
TEST(QpdfEmptyOwnerTest, EmptyOwnerPassword) {
  QpdfWorkspace ws;
  if (!ws.available()) GTEST_SKIP() << "qpdf not available";
  TPDFSecurityHandler rc4;
  ASSERT_TRUE(EncryptWithQpdf(ws, "--allow-weak-crypto --encrypt '' '' 128 --use-aes=n", rc4));
  rc4.SetPassword(u"");
  EXPECT_TRUE(rc4.IsOwnerPassword());
  EXPECT_TRUE(rc4.IsUserPassword());
  EXPECT_TRUE(rc4.CanDecrypt());
  // value_or("?") turns a missing qpdf key into a mismatch instead of an exception.
  EXPECT_EQ(ToHex(rc4.IndObjEncKey()), ToHex(QpdfFileKey(ws, "enc.pdf", "").value_or("?")));

  TPDFSecurityHandler aes;
  ASSERT_TRUE(EncryptWithQpdf(ws, "--encrypt secret '' 256 --allow-insecure", aes));
  EXPECT_TRUE(aes.CheckOwnerPassword(u""));  // the check itself holds ...
  aes.SetPassword(u"");                      // ... but the setting refuses it
  EXPECT_FALSE(aes.IsOwnerPassword());
  EXPECT_FALSE(aes.CanDecrypt());
  aes.SetPassword(u"secret");
  EXPECT_TRUE(aes.IsUserPassword());
  EXPECT_TRUE(aes.CanDecrypt());
}

// The permissions stored encrypted in /Perms replace a /P that differs.
TEST(QpdfEmptyOwnerTest, PermsReplaceADifferentP) {
  QpdfWorkspace ws;
  if (!ws.available()) GTEST_SKIP() << "qpdf not available";
  TPDFSecurityHandler h;
  ASSERT_TRUE(EncryptWithQpdf(ws, "--encrypt '' owner 256 --print=none --modify=none", h));
  // P as it came out of the dictionary before any password.
  const uint32_t written = h.Encryption().P;
  // Value 4 is the print bit of /P.
  EXPECT_EQ(written & 4, 0u);  // printing not allowed
  TPDFEncryption changed = h.Encryption();
  // A forged /P that allows everything, as a changed dictionary would carry.
  changed.P = 0xFFFFFFFF;
  h.SetEncryption(changed);
  // Without a password the handler can only go by /P, so printing appears allowed.
  EXPECT_EQ(h.Permissions() & (1 << ppCanPrint), 1 << ppCanPrint);
  // The empty user password lets the handler decrypt /Perms, whose permissions then replace the
  // forged /P.
  h.SetPassword(u"");
  ASSERT_TRUE(h.CanDecrypt());
  EXPECT_EQ(h.Encryption().P, written);
  EXPECT_EQ(h.Permissions() & (1 << ppCanPrint), 0);
}

// ------------------------------------------------------ dictionary values

TPDFEncryptValues StandardValues(double V, double R) {
  // O and U are 32 bytes, the size revisions 2 to 4 use; P of -4 gives the bits 0xFFFFFFFC checked
  // below.
  TPDFEncryptValues v;
  v.Filter = "Standard";
  v.V = V;
  v.R = R;
  v.O = std::string(32, 'o');
  v.U = std::string(32, 'u');
  v.P = -4;
  return v;
}

TEST(EncryptValuesTest, VersionsRevisionsAndCryptFilters) {
  struct Case {
    const char* name;
    TPDFEncryptValues values;
    int V;  // 0: unsupported
    int Length;
    TPDFEncryptionAlgorithm algorithm;
  };
  // Takes the values by copy and returns the changed copy, so each case starts from fresh
  // StandardValues.
  auto with = [](TPDFEncryptValues v, auto change) {
    change(v);
    return v;
  };
  // Builds a dictionary whose /StmF and /StrF both name StdCF with the given /CFM and optional
  // crypt filter /Length.
  auto cf = [&](double V, double R, const char* cfm, std::optional<double> length) {
    return with(StandardValues(V, R), [&](TPDFEncryptValues& v) {
      v.StdCFFilters = true;
      v.CFM = cfm;
      v.CFLength = length;
    });
  };
  // Lengths that are huge, NaN or negative end as 128 bits; a crypt filter length of 16 is read as
  // bytes and 128 as bits, both giving 128.
  const Case cases[] = {
      {"V1 R2 ignores /Length", with(StandardValues(1, 2), [](auto& v) { v.Length = 128; }), 1, 40, eaRC4},
      {"V1 R3 takes /Length", with(StandardValues(1, 3), [](auto& v) { v.Length = 64; }), 1, 64, eaRC4},
      {"V2 R3 128", with(StandardValues(2, 3), [](auto& v) { v.Length = 128; }), 2, 128, eaRC4},
      {"V2 R3 default 40", StandardValues(2, 3), 2, 40, eaRC4},
      {"V2 huge /Length", with(StandardValues(2, 3), [](auto& v) { v.Length = 1e300; }), 2, 128, eaRC4},
      {"V2 NaN /Length", with(StandardValues(2, 3), [](auto& v) { v.Length = std::nan(""); }), 2, 128, eaRC4},
      {"V2 negative /Length", with(StandardValues(2, 3), [](auto& v) { v.Length = -40; }), 2, 128, eaRC4},
      {"V4 AESV2", cf(4, 4, "AESV2", 16), 4, 128, eaAES128},
      {"V4 AESV2 without length", cf(4, 4, "AESV2", std::nullopt), 4, 128, eaAES128},
      {"V4 V2 16 bytes", cf(4, 4, "V2", 16), 4, 128, eaRC4},
      {"V4 V2 default", cf(4, 4, "V2", std::nullopt), 4, 40, eaRC4},
      {"V4 V2 dictionary length",
       with(cf(4, 4, "V2", std::nullopt), [](auto& v) { v.Length = 128; }), 4, 128, eaRC4},
      {"V4 V2 length in bits", cf(4, 4, "V2", 128), 4, 128, eaRC4},
      {"V4 V2 absurd length", cf(4, 4, "V2", 1e18), 4, 128, eaRC4},
      {"V5 R5 AESV3", cf(5, 5, "AESV3", 32), 5, 256, eaAES256},
      {"V5 R6 AESV3", cf(5, 6, "AESV3", 32), 5, 256, eaAES256},
      {"V4 Identity", cf(4, 4, "Identity", std::nullopt), 0, 0, eaRC4},
      {"V4 without StdCF filters", with(cf(4, 4, "AESV2", 16), [](auto& v) { v.StdCFFilters = false; }), 0, 0,
       eaRC4},
      {"V5 with AESV2", cf(5, 6, "AESV2", 16), 0, 0, eaRC4},
      {"V4 R5", cf(4, 5, "AESV2", 16), 0, 0, eaRC4},
      {"V3", StandardValues(3, 3), 0, 0, eaRC4},
      {"V1 R4", StandardValues(1, 4), 0, 0, eaRC4},
      {"V huge", StandardValues(1e300, 2), 0, 0, eaRC4},
      {"V NaN", StandardValues(std::nan(""), 2), 0, 0, eaRC4},
      {"other filter", with(StandardValues(2, 3), [](auto& v) { v.Filter = "Adobe.PubSec"; }), 0, 0, eaRC4},
  };
  for (const auto& c : cases) {
    TPDFEncryption e;
    // TakeEncryptValues is given a record that says the dictionary exists, as SetUpHandler does.
    e.DictionaryPresent = true;
    TakeEncryptValues(c.values, e);
    EXPECT_EQ(e.V, c.V) << c.name;
    // V 0 marks an unsupported dictionary, whose other fields are not compared.
    if (c.V == 0) continue;
    EXPECT_EQ(e.Length, c.Length) << c.name;
    EXPECT_EQ(e.Algorithm, c.algorithm) << c.name;
    EXPECT_EQ(e.P, 0xFFFFFFFCu) << c.name;
  }
}

TEST(EncryptValuesTest, AES256TakesItsExtraStringsAndMetadataFlag) {
  TPDFEncryptValues v = StandardValues(5, 6);
  v.StdCFFilters = true;
  v.CFM = "AESV3";
  v.OE = "oe";
  v.UE = "ue";
  v.Perms = "perms";
  v.EncryptMetadata = false;
  TPDFEncryption e;
  // e is reused below, so the second call must also clear OE and reset EncryptMetadata left by the
  // first.
  TakeEncryptValues(v, e);
  EXPECT_EQ(e.OE, "oe");
  EXPECT_EQ(e.UE, "ue");
  EXPECT_EQ(e.Perms, "perms");
  EXPECT_FALSE(e.EncryptMetadata);
  // Revision 2 and 3 dictionaries keep metadata encrypted whatever they say,
  // and have no /OE /UE /Perms.
  v = StandardValues(2, 3);
  v.OE = "oe";
  v.EncryptMetadata = false;
  TakeEncryptValues(v, e);
  EXPECT_TRUE(e.EncryptMetadata);
  EXPECT_TRUE(e.OE.empty());
}

TEST(EncryptValuesTest, PermissionBits) {
  EXPECT_EQ(PermissionBits(-4), 0xFFFFFFFCu);
  // Written unsigned at or above 2^31: the same bits as the negative number.
  EXPECT_EQ(PermissionBits(4294967292.0), 0xFFFFFFFCu);
  EXPECT_EQ(PermissionBits(-3904), PermissionBits(4294963392.0));
  // Values past 2^32 wrap modulo 2^32: 2^32 + 12 gives 12.
  EXPECT_EQ(PermissionBits(4294967296.0 + 12), 12u);
  // Fractions are truncated toward zero.
  EXPECT_EQ(PermissionBits(2.5), 2u);
  // NaN, infinite and out-of-range values give no permissions at all.
  EXPECT_EQ(PermissionBits(std::nan("")), 0u);
  EXPECT_EQ(PermissionBits(1e300), 0u);
  EXPECT_EQ(PermissionBits(-1e300), 0u);
  EXPECT_EQ(PermissionBits(std::numeric_limits<double>::infinity()), 0u);

  TPDFSecurityHandler h;
  TPDFEncryption e;
  // Bits 4 and 16 are print and copy; 512 and 2048 are the extra rights.
  e.P = 4 | 16 | 512 | 2048;
  h.SetEncryption(e);
  // PermKey returns the raw /P bits unchanged.
  EXPECT_EQ(h.PermKey(), e.P);
  // The handler maps the /P bits onto its own ppCan* bit positions, split between the two sets.
  EXPECT_EQ(h.Permissions(), (1 << ppCanPrint) | (1 << ppCanCopy));
  EXPECT_EQ(h.ExtraPermissions(), (1 << ppCanCopyAccess) | (1 << ppCanPrintFull));
}

TEST(PasswordBytesTest, Windows1252) {
  EXPECT_EQ(WideToWindows1252(u"abc"), "abc");
  EXPECT_EQ(WideToWindows1252(u"Gr\u00FC\u00DFe"), "Gr\xFC\xDF" "e");
  // Characters that Windows-1252 places in 0x80 to 0x9F, unlike Latin-1.
  EXPECT_EQ(WideToWindows1252(u"\u20AC\u201E\u0178"), "\x80\x84\x9F");
  // Characters outside the code page, and unpaired and paired surrogates.
  EXPECT_EQ(WideToWindows1252(u"\u0100\u4E2D"), "??");
  // A lone high surrogate becomes one '?'.
  EXPECT_EQ(WideToWindows1252(std::u16string(1, char16_t(0xD800))), "?");
}

// ---------------------------------------------------------- handler rules

TEST(SecurityHandlerTest, WithoutEncryptionOnlyTheEmptyPassword) {
  TPDFSecurityHandler h;
  EXPECT_EQ(h.Encrypted(), peDecrypted);
  EXPECT_TRUE(h.CheckUserPassword(u""));
  EXPECT_TRUE(h.CheckOwnerPassword(u""));
  EXPECT_FALSE(h.CheckUserPassword(u"x"));
  h.SetPassword(u"");
  EXPECT_TRUE(h.IsUserPassword());
  // Nothing to decrypt in a plain file.
  EXPECT_FALSE(h.CanDecrypt());
  EXPECT_TRUE(h.ObjectKey(1, 0).empty());
}

// A record marked extracted but with V left at 0 counts as encryption the handler does not
// support.
TEST(SecurityHandlerTest, UnsupportedEncryptionAcceptsNothing) {
  TPDFSecurityHandler h;
  TPDFEncryption e;
  e.DictionaryPresent = true;
  e.Extracted = true;
  h.SetEncryption(e);
  EXPECT_EQ(h.Encrypted(), peUnknownEncryption);
  h.SetPassword(u"");
  EXPECT_FALSE(h.IsUserPassword());
  EXPECT_FALSE(h.IsOwnerPassword());
  EXPECT_FALSE(h.CanDecrypt());
}

// Dictionaries whose strings are too short for what the checks read: every
// check fails cleanly (no read outside the strings).
TEST(SecurityHandlerTest, ShortStringsFailTheChecks) {
  struct Case {
    const char* name;
    int V, R;
    const char* cfm;
    // Lengths of O, U, OE, UE and Perms for each case.
    size_t o, u, oe, ue, perms;
  };
  const Case cases[] = {
      {"rc4 40 empty", 1, 2, "", 0, 0, 0, 0, 0},
      {"rc4 40 short U", 1, 2, "", 32, 31, 0, 0, 0},
      {"rc4 128 short U", 2, 3, "", 32, 15, 0, 0, 0},
      {"rc4 128 short O", 2, 3, "", 3, 32, 0, 0, 0},
      {"aes128 empty", 4, 4, "AESV2", 0, 0, 0, 0, 0},
      {"r6 empty", 5, 6, "AESV3", 0, 0, 0, 0, 0},
      {"r6 short U", 5, 6, "AESV3", 48, 31, 32, 32, 16},
      {"r6 U without salts", 5, 6, "AESV3", 48, 40, 32, 32, 16},
      {"r6 short UE", 5, 6, "AESV3", 48, 48, 32, 31, 16},
      {"r6 short OE", 5, 6, "AESV3", 48, 48, 5, 32, 16},
      {"r5 short Perms", 5, 5, "AESV3", 48, 48, 32, 32, 7},
      {"r5 odd UE", 5, 5, "AESV3", 48, 48, 33, 47, 17},
  };
  for (const auto& c : cases) {
    TPDFEncryptValues v = StandardValues(c.V, c.R);
    v.StdCFFilters = true;
    v.CFM = c.cfm;
    v.O = std::string(c.o, 'o');
    v.U = std::string(c.u, 'u');
    v.OE = std::string(c.oe, 'e');
    v.UE = std::string(c.ue, 'f');
    v.Perms = std::string(c.perms, 'p');
    TPDFEncryption e;
    e.DictionaryPresent = true;
    TakeEncryptValues(v, e);
    // The kind itself must be accepted, so any failure below comes from the string lengths alone.
    ASSERT_NE(e.V, 0) << c.name;
    TPDFSecurityHandler h;
    h.SetEncryption(e);
    // The long password exceeds 32 bytes, the length revisions 2 to 4 pad or cut passwords to.
    for (const char16_t* pw : {u"", u"x", u"a very long password that is longer than thirty-two bytes"}) {
      EXPECT_FALSE(h.CheckUserPassword(pw)) << c.name;
      EXPECT_FALSE(h.CheckOwnerPassword(pw)) << c.name;
    }
    h.SetPassword(u"");
    EXPECT_FALSE(h.CanDecrypt()) << c.name;
  }
}

// Random dictionaries of every supported kind, with strings of any length
// and content: checks, keys and decryption stay inside their buffers and
// end (the sanitizer build watches), and random data never passes a check.
TEST(SecurityHandlerTest, RandomDictionariesAreHandledSafely) {
  // A fixed seed makes every run draw the same dictionaries.
  std::mt19937 rng(7);
  const struct {
    int V, R;
    const char* cfm;
  } kinds[] = {{1, 2, ""}, {2, 3, ""}, {4, 4, "V2"}, {4, 4, "AESV2"}, {5, 5, "AESV3"}, {5, 6, "AESV3"}};
  auto randomString = [&] {
    // Sizes sit around the 16, 32 and 48 byte boundaries the checks read, plus 127 and a long one.
    const size_t sizes[] = {0, 1, 15, 16, 31, 32, 33, 47, 48, 49, 127, 300};
    return testing::RandomBytes(rng, sizes[rng() % std::size(sizes)]);
  };
  for (int round = 0; round < 24; ++round) {
    for (const auto& kind : kinds) {
      TPDFEncryptValues v = StandardValues(kind.V, kind.R);
      v.StdCFFilters = true;
      v.CFM = kind.cfm;
      // Lengths from -20 to 279 cover negative, zero and oversized values.
      v.Length = double(int(rng() % 300) - 20);
      v.CFLength = double(rng() % 40);
      // Any signed 32-bit /P, negative ones included.
      v.P = double(int32_t(rng()));
      v.O = randomString();
      v.U = randomString();
      v.OE = randomString();
      v.UE = randomString();
      v.Perms = randomString();
      TPDFEncryption e;
      e.DictionaryPresent = true;
      TakeEncryptValues(v, e);
      ASSERT_NE(e.V, 0);
      TPDFSecurityHandler h;
      h.SetEncryption(e);
      // A random /ID of random length, which the RC4 and AES-128 keys depend on.
      h.SetFileID(randomString());
      for (const char16_t* pw : {u"", u"\u00FC\u20AC\u4E2D"}) {
        h.SetPassword(pw);
        EXPECT_FALSE(h.CanDecrypt());
      }
      EXPECT_TRUE(h.ObjectKey(1, 0).empty());
      // With a 16-byte key, decryption returns a value for data of any length, even when it cannot
      // decrypt it.
      const auto plain = h.DecryptBytes(std::string(16, 'k'), randomString());
      EXPECT_TRUE(plain.has_value());
    }
  }
}

TEST(SecurityHandlerTest, DecryptBytesRules) {
  TPDFSecurityHandler rc4;
  // No key: nothing to decrypt with (RC4 has no keystream for it).
  EXPECT_FALSE(rc4.DecryptBytes("", "data").has_value());
  // RC4 is its own inverse, so decrypting the encrypted data restores it.
  EXPECT_EQ(rc4.DecryptBytes("key", RC4Crypt("key", "data")), "data");

  TPDFSecurityHandler aes;
  TPDFEncryption e;
  e.Algorithm = eaAES128;
  aes.SetEncryption(e);
  const std::string key(16, 'k'), iv(16, 'i');
  // PKCS#7 padding: 5 bytes of text plus 11 bytes of value 11 fill one 16-byte block.
  const std::string padded = "hello" + std::string(11, char(11));
  // The IV is the first 16 bytes of the data, followed by the cipher blocks.
  EXPECT_EQ(aes.DecryptBytes(key, iv + AESEncryptCBC(key, iv, padded)), "hello");
  // Bad padding and data too short for a block give the empty result.
  EXPECT_EQ(aes.DecryptBytes(key, iv + AESEncryptCBC(key, iv, std::string(16, 'x'))), "");
  // An IV alone leaves no cipher block.
  EXPECT_EQ(aes.DecryptBytes(key, iv), "");
  EXPECT_EQ(aes.DecryptBytes(key, "short"), "");
  // An empty key means no decryption at all, unlike bad data, which gives an empty string.
  EXPECT_FALSE(aes.DecryptBytes("", iv + padded).has_value());
}

TEST(SecurityHandlerTest, Ver6HashIsDeterministicAndDependsOnEveryInput) {
  // The empty third argument is the hash without /U; the 48-byte /U below must change the result.
  const std::string h = CalculateVer6Hash("input", "pw", "");
  EXPECT_EQ(h.size(), 32u);
  EXPECT_EQ(CalculateVer6Hash("input", "pw", ""), h);
  EXPECT_NE(CalculateVer6Hash("input", "pX", ""), h);
  EXPECT_NE(CalculateVer6Hash("inpuX", "pw", ""), h);
  EXPECT_NE(CalculateVer6Hash("input", "pw", std::string(48, 'u')), h);
  // The longest password (127 bytes) with a 48-byte /U.
  EXPECT_EQ(CalculateVer6Hash("x", std::string(127, 'p'), std::string(48, 'u')).size(), 32u);
}

}  // namespace
}  // namespace pdf
