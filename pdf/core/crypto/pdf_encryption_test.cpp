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
using testing::ToHex;

// One way of encrypting the plain file with qpdf.
struct QpdfCase {
  const char* name;
  const char* options;  // before "--"
  const char* user;     // UTF-8
  const char* owner;
  int R;
  TPDFEncryptionAlgorithm algorithm;
  size_t objectKeyBytes;
};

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

std::u16string Utf16(const std::string& utf8) { return UTF8ToWide(utf8); }

// Encrypts the plain file with qpdf once per case and keeps what the tests
// compare against.
class QpdfEncryptedTest : public ::testing::TestWithParam<QpdfCase> {
 protected:
  void SetUp() override {
    if (!ws_.available()) GTEST_SKIP() << "qpdf not available";
    ws_.Write("plain.pdf", PlainPdf());
    const QpdfCase& c = GetParam();
    const int status = ws_.Run(std::string("--object-streams=disable --stream-data=preserve ") + c.options + " -- plain.pdf enc.pdf");
    ASSERT_TRUE(status == 0 || status == 3) << "qpdf failed for " << c.name;
    encrypted_ = ws_.Read("enc.pdf");
    auto scanned = ScanEncryption(encrypted_);
    ASSERT_TRUE(scanned.has_value());
    TPDFEncryption record;
    record.DictionaryPresent = true;
    record.Extracted = true;
    record.DictionaryObjNum = scanned->ObjNum;
    TakeEncryptValues(scanned->Values, record);
    handler_.SetEncryption(record);
    if (scanned->ID) handler_.SetFileID(*scanned->ID);
  }

  // The raw data of stream object Num in the encrypted file, found by a scan.
  std::string RawStream(int Num) const {
    const size_t header = encrypted_.find("\n" + std::to_string(Num) + " 0 obj");
    if (header == std::string::npos) return {};
    const size_t length = encrypted_.find("/Length ", header);
    const size_t stream = encrypted_.find("stream", header);
    if (length == std::string::npos || stream == std::string::npos) return {};
    size_t start = stream + 6;
    if (encrypted_[start] == '\r') ++start;
    if (encrypted_[start] == '\n') ++start;
    return encrypted_.substr(start, std::stoul(encrypted_.substr(length + 8, 12)));
  }

  QpdfWorkspace ws_;
  std::string encrypted_;
  TPDFSecurityHandler handler_;
};

TEST_P(QpdfEncryptedTest, PasswordsAndFileKeyAgreeWithQpdf) {
  const QpdfCase& c = GetParam();
  EXPECT_EQ(handler_.Encryption().R, c.R);
  EXPECT_EQ(handler_.Encryption().Algorithm, c.algorithm);
  ASSERT_EQ(handler_.Encrypted(), peEncrypted);

  EXPECT_TRUE(handler_.CheckUserPassword(Utf16(c.user)));
  EXPECT_FALSE(handler_.CheckUserPassword(u"wrong"));
  EXPECT_TRUE(handler_.CheckOwnerPassword(Utf16(c.owner)));
  EXPECT_FALSE(handler_.CheckOwnerPassword(u"wrong"));

  const auto qpdfKey = QpdfFileKey(ws_, "enc.pdf", c.owner);
  ASSERT_TRUE(qpdfKey.has_value());

  handler_.SetPassword(Utf16(c.user));
  EXPECT_TRUE(handler_.IsUserPassword());
  EXPECT_TRUE(handler_.CanDecrypt());
  EXPECT_EQ(ToHex(handler_.IndObjEncKey()), ToHex(*qpdfKey));

  handler_.SetPassword(Utf16(c.owner));
  EXPECT_TRUE(handler_.IsOwnerPassword());
  EXPECT_FALSE(handler_.IsUserPassword());
  EXPECT_EQ(ToHex(handler_.IndObjEncKey()), ToHex(*qpdfKey));

  handler_.SetPassword(u"wrong");
  EXPECT_FALSE(handler_.IsUserPassword());
  EXPECT_FALSE(handler_.IsOwnerPassword());
  EXPECT_FALSE(handler_.CanDecrypt());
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
  const int num = std::atoi(encrypted_.c_str() + contents + 10);
  const std::string key = handler_.ObjectKey(num, 0);
  EXPECT_EQ(key.size(), c.objectKeyBytes);
  const std::string raw = RawStream(num);
  ASSERT_FALSE(raw.empty());
  const auto plain = handler_.DecryptBytes(key, raw);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(*plain, "BT /F1 12 Tf 72 712 Td (Hello encrypted world) Tj ET\n");

  // Another object's key differs (except for AES-256, whose key is the file
  // key), and so does the result under it.
  if (c.algorithm != eaAES256) {
    EXPECT_NE(handler_.ObjectKey(num + 1, 0), key);
    EXPECT_NE(handler_.DecryptBytes(handler_.ObjectKey(num + 1, 0), raw), plain);
  }
  // The /Encrypt dictionary's own object has no key.
  EXPECT_TRUE(handler_.ObjectKey(handler_.Encryption().DictionaryObjNum, 0).empty());
}

INSTANTIATE_TEST_SUITE_P(Qpdf, QpdfEncryptedTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Encrypts the plain file with qpdf OPTIONS and sets up a handler for it.
bool EncryptWithQpdf(const QpdfWorkspace& ws, const std::string& options, TPDFSecurityHandler& handler,
                     const std::string& name = "enc.pdf") {
  ws.Write("plain.pdf", PlainPdf());
  const int status = ws.Run("--object-streams=disable --stream-data=preserve " + options + " -- plain.pdf " + name);
  if (status != 0 && status != 3) return false;
  const auto scanned = ScanEncryption(ws.Read(name));
  if (!scanned) return false;
  TPDFEncryption record;
  record.DictionaryPresent = true;
  record.Extracted = true;
  record.DictionaryObjNum = scanned->ObjNum;
  TakeEncryptValues(scanned->Values, record);
  handler.SetEncryption(record);
  if (scanned->ID) handler.SetFileID(*scanned->ID);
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
  const uint32_t written = h.Encryption().P;
  EXPECT_EQ(written & 4, 0u);  // printing not allowed
  TPDFEncryption changed = h.Encryption();
  changed.P = 0xFFFFFFFF;
  h.SetEncryption(changed);
  EXPECT_EQ(h.Permissions() & (1 << ppCanPrint), 1 << ppCanPrint);
  h.SetPassword(u"");
  ASSERT_TRUE(h.CanDecrypt());
  EXPECT_EQ(h.Encryption().P, written);
  EXPECT_EQ(h.Permissions() & (1 << ppCanPrint), 0);
}

// ------------------------------------------------------ dictionary values

TPDFEncryptValues StandardValues(double V, double R) {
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
  auto with = [](TPDFEncryptValues v, auto change) {
    change(v);
    return v;
  };
  auto cf = [&](double V, double R, const char* cfm, std::optional<double> length) {
    return with(StandardValues(V, R), [&](TPDFEncryptValues& v) {
      v.StdCFFilters = true;
      v.CFM = cfm;
      v.CFLength = length;
    });
  };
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
    e.DictionaryPresent = true;
    TakeEncryptValues(c.values, e);
    EXPECT_EQ(e.V, c.V) << c.name;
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
  EXPECT_EQ(PermissionBits(4294967296.0 + 12), 12u);
  EXPECT_EQ(PermissionBits(2.5), 2u);
  EXPECT_EQ(PermissionBits(std::nan("")), 0u);
  EXPECT_EQ(PermissionBits(1e300), 0u);
  EXPECT_EQ(PermissionBits(-1e300), 0u);
  EXPECT_EQ(PermissionBits(std::numeric_limits<double>::infinity()), 0u);

  TPDFSecurityHandler h;
  TPDFEncryption e;
  e.P = 4 | 16 | 512 | 2048;
  h.SetEncryption(e);
  EXPECT_EQ(h.PermKey(), e.P);
  EXPECT_EQ(h.Permissions(), (1 << ppCanPrint) | (1 << ppCanCopy));
  EXPECT_EQ(h.ExtraPermissions(), (1 << ppCanCopyAccess) | (1 << ppCanPrintFull));
}

TEST(PasswordBytesTest, Windows1252) {
  EXPECT_EQ(WideToWindows1252(u"abc"), "abc");
  EXPECT_EQ(WideToWindows1252(u"Gr\u00FC\u00DFe"), "Gr\xFC\xDF" "e");
  EXPECT_EQ(WideToWindows1252(u"\u20AC\u201E\u0178"), "\x80\x84\x9F");
  // Characters outside the code page, and unpaired and paired surrogates.
  EXPECT_EQ(WideToWindows1252(u"\u0100\u4E2D"), "??");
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
    ASSERT_NE(e.V, 0) << c.name;
    TPDFSecurityHandler h;
    h.SetEncryption(e);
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
  std::mt19937 rng(7);
  const struct {
    int V, R;
    const char* cfm;
  } kinds[] = {{1, 2, ""}, {2, 3, ""}, {4, 4, "V2"}, {4, 4, "AESV2"}, {5, 5, "AESV3"}, {5, 6, "AESV3"}};
  auto randomString = [&] {
    const size_t sizes[] = {0, 1, 15, 16, 31, 32, 33, 47, 48, 49, 127, 300};
    return testing::RandomBytes(rng, sizes[rng() % std::size(sizes)]);
  };
  for (int round = 0; round < 24; ++round) {
    for (const auto& kind : kinds) {
      TPDFEncryptValues v = StandardValues(kind.V, kind.R);
      v.StdCFFilters = true;
      v.CFM = kind.cfm;
      v.Length = double(int(rng() % 300) - 20);
      v.CFLength = double(rng() % 40);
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
      h.SetFileID(randomString());
      for (const char16_t* pw : {u"", u"\u00FC\u20AC\u4E2D"}) {
        h.SetPassword(pw);
        EXPECT_FALSE(h.CanDecrypt());
      }
      EXPECT_TRUE(h.ObjectKey(1, 0).empty());
      const auto plain = h.DecryptBytes(std::string(16, 'k'), randomString());
      EXPECT_TRUE(plain.has_value());
    }
  }
}

TEST(SecurityHandlerTest, DecryptBytesRules) {
  TPDFSecurityHandler rc4;
  // No key: nothing to decrypt with (RC4 has no keystream for it).
  EXPECT_FALSE(rc4.DecryptBytes("", "data").has_value());
  EXPECT_EQ(rc4.DecryptBytes("key", RC4Crypt("key", "data")), "data");

  TPDFSecurityHandler aes;
  TPDFEncryption e;
  e.Algorithm = eaAES128;
  aes.SetEncryption(e);
  const std::string key(16, 'k'), iv(16, 'i');
  const std::string padded = "hello" + std::string(11, char(11));
  EXPECT_EQ(aes.DecryptBytes(key, iv + AESEncryptCBC(key, iv, padded)), "hello");
  // Bad padding and data too short for a block give the empty result.
  EXPECT_EQ(aes.DecryptBytes(key, iv + AESEncryptCBC(key, iv, std::string(16, 'x'))), "");
  EXPECT_EQ(aes.DecryptBytes(key, iv), "");
  EXPECT_EQ(aes.DecryptBytes(key, "short"), "");
  EXPECT_FALSE(aes.DecryptBytes("", iv + padded).has_value());
}

TEST(SecurityHandlerTest, Ver6HashIsDeterministicAndDependsOnEveryInput) {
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

namespace pdf {
namespace {

using testing::Canonical;
using testing::PlainObjectFile;

// Encrypts the plain file with qpdf in its plain-object form and writes the
// same file decrypted by qpdf beside it (objects keep their numbers).
bool EncryptAndDecryptWithQpdf(const QpdfWorkspace& ws, const std::string& options, const std::string& password) {
  ws.Write("plain.pdf", PlainPdf());
  const std::string form = "--qdf --object-streams=disable --stream-data=preserve ";
  int status = ws.Run(form + options + " -- plain.pdf enc.pdf");
  if (status != 0 && status != 3) return false;
  status = ws.Run(form + "--password='" + password + "' --decrypt enc.pdf dec.pdf");
  return status == 0 || status == 3;
}

struct ObjectCase {
  const char* name;
  const char* options;
  const char* password;
};

const ObjectCase kObjectCases[] = {
    {"rc4_40", "--allow-weak-crypto --encrypt '' o 40", ""},
    {"rc4_128", "--allow-weak-crypto --encrypt u o 128 --use-aes=n", "u"},
    {"aes_128", "--encrypt '' o 128 --use-aes=y", ""},
    {"aes_256_r5_owner", "--encrypt u o 256 --force-R5", "o"},
    {"aes_256_r6", "--encrypt '' o 256", ""},
};

class QpdfObjectTest : public ::testing::TestWithParam<ObjectCase> {};

// Every object of the encrypted file, decrypted with its own key, equals the
// object qpdf decrypted (strings of the info dictionary, the content stream,
// the binary stream).
TEST_P(QpdfObjectTest, ObjectsDecryptLikeQpdf) {
  QpdfWorkspace ws;
  if (!ws.available()) GTEST_SKIP() << "qpdf not available";
  const ObjectCase& c = GetParam();
  ASSERT_TRUE(EncryptAndDecryptWithQpdf(ws, c.options, c.password));
  PlainObjectFile enc(ws.Read("enc.pdf"));
  PlainObjectFile dec(ws.Read("dec.pdf"));
  ASSERT_NE(enc.trailer(), nullptr);

  TPDFSecurityHandler h;
  h.Extract(enc.trailer());
  ASSERT_EQ(h.Encrypted(), peEncrypted);
  EXPECT_NE(h.Encryption().DictionaryObjNum, 0);
  h.SetPassword(UTF8ToWide(c.password));
  ASSERT_TRUE(h.CanDecrypt());

  int compared = 0, strings = 0;
  for (auto& [num, obj] : enc.objects()) {
    if (num == h.Encryption().DictionaryObjNum) continue;
    // qpdf's /Length objects hold different numbers in the two files.
    if (PDFObjAs<TPDFNumeric>(obj)) continue;
    const std::string key = h.ObjectKey(num, 0);
    ASSERT_FALSE(key.empty());
    const std::string before = Canonical(obj);
    h.DecryptObject(key, obj);
    EXPECT_FALSE(obj->HasChanged()) << "object " << num;
    EXPECT_EQ(Canonical(obj), Canonical(dec.object(num))) << "object " << num;
    if (before != Canonical(obj)) ++strings;
    ++compared;
  }
  EXPECT_GE(compared, 6);
  EXPECT_GE(strings, 3);  // content stream, image stream, info dictionary
}

INSTANTIATE_TEST_SUITE_P(Qpdf, QpdfObjectTest, ::testing::ValuesIn(kObjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file without /ID (AES-256 keys do not depend on it, so qpdf's file
// still opens once its /ID is blanked out) is decrypted as a whole: every
// object plain, /Encrypt and its object gone, not encrypted any more, and a
// new /ID in the trailer.
TEST(QpdfWholeDocumentTest, DecryptWithoutID) {
  QpdfWorkspace ws;
  if (!ws.available()) GTEST_SKIP() << "qpdf not available";
  ASSERT_TRUE(EncryptAndDecryptWithQpdf(ws, "--encrypt '' o 256", ""));
  std::string file = ws.Read("enc.pdf");
  const size_t id = file.find("/ID [");
  ASSERT_NE(id, std::string::npos);
  const size_t idEnd = file.find(']', id);
  file.replace(id, idEnd + 1 - id, std::string(idEnd + 1 - id, ' '));
  PlainObjectFile enc(file);
  PlainObjectFile dec(ws.Read("dec.pdf"));

  TPDFSecurityHandler h;
  h.Extract(enc.trailer());
  EXPECT_FALSE(ReadFileID(enc.trailer()).has_value());
  h.SetPassword(u"");
  ASSERT_TRUE(h.CanDecrypt());
  const int encryptNum = h.Encryption().DictionaryObjNum;

  std::vector<int> removed;
  TPDFDecryptionHost host;
  host.Trailer = enc.trailer();
  host.DecryptAllObjects = [&] {
    for (auto& [num, obj] : enc.objects()) {
      const std::string key = h.ObjectKey(num, 0);
      if (!key.empty()) h.DecryptObject(key, obj);
    }
  };
  host.RemoveIndirectObject = [&](int32_t num) { removed.push_back(num); };
  ASSERT_TRUE(h.Decrypt(host));

  EXPECT_EQ(removed, std::vector<int>{encryptNum});
  EXPECT_EQ(enc.trailer()->FindValueByKeyName("Encrypt"), nullptr);
  EXPECT_EQ(h.Encrypted(), peDecrypted);
  EXPECT_FALSE(h.CanDecrypt());
  EXPECT_TRUE(h.ObjectKey(1, 0).empty());
  // A second whole-document decryption has nothing to do.
  EXPECT_FALSE(h.Decrypt(host));
  for (auto& [num, obj] : enc.objects()) {
    if (num == encryptNum || PDFObjAs<TPDFNumeric>(obj)) continue;
    EXPECT_EQ(Canonical(obj), Canonical(dec.object(num))) << "object " << num;
  }

  TPDFArray* newID = GetID(enc.trailer());
  ASSERT_NE(newID, nullptr);
  ASSERT_EQ(newID->Count(), 2);
  const auto* first = PDFObjAs<TPDFString>(newID->GetItem(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->AsString().size(), 16u);
  EXPECT_EQ(ReadFileID(enc.trailer()), first->AsString());
  // An existing array is kept.
  EXPECT_EQ(GetID(enc.trailer()), newID);
}

// ------------------------------------------------- trailer reading rules

TEST(TrailerReadingTest, EncryptEntryKinds) {
  TPDFStructure store;
  std::map<int, TPDFObject*> objects;
  store.SetOnIndObjLookup([&](TPDFObject*, int num, int, TPDFObject*& obj) {
    obj = objects.count(num) ? objects[num] : nullptr;
  });
  auto parse = [&](const char* text) { return PDFObjAs<TPDFDictionary>(store.Decode(text)); };
  objects[7] = store.Decode(
      "<< /Filter /Standard /V 4 /R 4 /O <00> /U <01> /P 4294967292 /StrF /StdCF /StmF /StdCF"
      " /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> /EncryptMetadata false >>");
  objects[8] = store.Decode("(not a dictionary)");
  objects[9] = store.Decode("[<AABB> <CCDD>]");

  TPDFEncryption e = ReadEncryptDictionary(parse("<< /Encrypt 7 0 R >>"));
  EXPECT_TRUE(e.DictionaryPresent);
  EXPECT_TRUE(e.Extracted);
  EXPECT_EQ(e.DictionaryObjNum, 7);
  EXPECT_EQ(e.V, 4);
  EXPECT_EQ(e.Algorithm, eaAES128);
  EXPECT_EQ(e.P, 0xFFFFFFFCu);
  EXPECT_FALSE(e.EncryptMetadata);
  EXPECT_EQ(e.O, std::string(1, '\0'));

  e = ReadEncryptDictionary(parse("<< /Encrypt << /Filter /Standard /V 2 /R 3 /Length 128 >> >>"));
  EXPECT_TRUE(e.DictionaryPresent);
  EXPECT_EQ(e.DictionaryObjNum, 0);
  EXPECT_EQ(e.V, 2);
  EXPECT_EQ(e.Length, 128);

  // Values inside the dictionary given as references are resolved one level.
  objects[10] = store.Decode("<< /StdCF 11 0 R >>");
  objects[11] = store.Decode("<< /CFM /AESV2 >>");
  objects[12] = store.Decode("4");
  e = ReadEncryptDictionary(
      parse("<< /Encrypt << /Filter /Standard /V 12 0 R /R 4 /StrF /StdCF /StmF /StdCF /CF 10 0 R >> >>"));
  EXPECT_EQ(e.V, 4);
  EXPECT_EQ(e.Algorithm, eaAES128);
  // A reference to nothing counts as absent.
  e = ReadEncryptDictionary(parse("<< /Encrypt << /Filter /Standard /V 99 0 R /R 3 >> >>"));
  EXPECT_EQ(e.V, 0);

  for (const char* unsupported : {"<< /Encrypt 8 0 R >>", "<< /Encrypt 99 0 R >>", "<< /Encrypt /Standard >>"}) {
    TPDFSecurityHandler h;
    h.Extract(parse(unsupported));
    EXPECT_EQ(h.Encrypted(), peUnknownEncryption) << unsupported;
    h.SetPassword(u"");
    EXPECT_FALSE(h.IsUserPassword()) << unsupported;
  }
  TPDFSecurityHandler plain;
  plain.Extract(parse("<< /Root 1 0 R >>"));
  EXPECT_EQ(plain.Encrypted(), peDecrypted);

  EXPECT_EQ(ReadFileID(parse("<< /ID [<0102> <0304>] >>")), std::string("\x01\x02"));
  EXPECT_EQ(ReadFileID(parse("<< /ID 9 0 R >>")), std::string("\xAA\xBB"));
  EXPECT_FALSE(ReadFileID(parse("<< /ID (text) >>")).has_value());
  EXPECT_FALSE(ReadFileID(parse("<< /ID [1 2] >>")).has_value());
  EXPECT_FALSE(ReadFileID(parse("<< >>")).has_value());
  EXPECT_FALSE(ReadFileID(nullptr).has_value());

  // GetID replaces an /ID that is no array.
  TPDFDictionary* odd = parse("<< /ID (text) >>");
  TPDFArray* id = GetID(odd);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(odd->FindValueByKeyName("ID"), id);
  EXPECT_EQ(odd->Count(), 1);
}

// -------------------------------------------------------- the object walk

// A handler for revision 2, 40-bit RC4 whose user password is empty, built
// from a record made here: key = MD5(padding, /O, /P, /ID)[0..5), /U = RC4 of
// the padding under it.
TPDFSecurityHandler EmptyPasswordRC4Handler(std::string& fileKey) {
  TPDFEncryption e;
  e.DictionaryPresent = e.Extracted = true;
  e.V = 1;
  e.R = 2;
  e.Length = 40;
  e.O = std::string(32, 'o');
  e.P = 0xFFFFFFFC;
  const std::string id = "0123456789abcdef";
  TMD5Digest d;
  MD5OfString(PasswordPadding() + e.O + std::string("\xFC\xFF\xFF\xFF", 4) + id, d);
  fileKey = MD5DigestToString(d).substr(0, 5);
  e.U = RC4Crypt(fileKey, PasswordPadding());
  TPDFSecurityHandler h;
  h.SetEncryption(e);
  h.SetFileID(id);
  h.SetPassword(u"");
  return h;
}

TEST(ObjectWalkTest, DeepNestingSharedObjectsAndFlags) {
  std::string fileKey;
  TPDFSecurityHandler h = EmptyPasswordRC4Handler(fileKey);
  ASSERT_TRUE(h.CanDecrypt());
  EXPECT_EQ(h.IndObjEncKey(), fileKey);
  const std::string key = h.ObjectKey(12, 0);
  ASSERT_EQ(key.size(), 10u);

  TPDFStructure store;
  // 600 nested arrays, a string at every level.
  TPDFArray* outer = store.NewArray();
  std::vector<TPDFString*> strings;
  TPDFArray* level = outer;
  for (int i = 0; i < 600; ++i) {
    TPDFString* s = store.NewString(RC4Crypt(key, "level " + std::to_string(i)));
    s->SetChanged(false);
    strings.push_back(s);
    TPDFArray* inner = store.NewArray();
    level->Add(s);
    level->Add(inner);
    level = inner;
  }
  // The same string twice in one object is decrypted once.
  TPDFString* shared = store.NewString(RC4Crypt(key, "shared"));
  outer->Add(shared);
  outer->Add(shared);
  TPDFStream* stream = store.NewStream(RC4Crypt(key, "stream data"));
  stream->Dictionary()->Add("Name", store.NewString(RC4Crypt(key, "in the dictionary")));
  stream->Dictionary()->Add("Ref", store.NewIndirectRef(3, 0));
  stream->SetChanged(false);
  stream->Dictionary()->SetChanged(false);
  outer->Add(stream);

  h.DecryptObject(key, outer);
  EXPECT_EQ(strings[0]->AsString(), "level 0");
  EXPECT_EQ(strings[499]->AsString(), "level 499");
  EXPECT_FALSE(strings[0]->HasChanged());
  // Beyond the nesting limit the data stays as it was.
  EXPECT_EQ(strings[599]->AsString(), RC4Crypt(key, "level 599"));
  EXPECT_EQ(shared->AsString(), "shared");
  EXPECT_EQ(stream->Stream(), "stream data");
  EXPECT_EQ(stream->Dictionary()->IntValue("Length", 0), 11);
  EXPECT_EQ(stream->Dictionary()->StringValue("Name"), "in the dictionary");
  EXPECT_FALSE(stream->HasChanged());
  EXPECT_FALSE(stream->Dictionary()->HasChanged());

  // An empty key or a handler without an accepted password changes nothing.
  TPDFString* untouched = store.NewString("cipher");
  h.DecryptObject("", untouched);
  TPDFSecurityHandler none;
  none.DecryptObject(key, untouched);
  EXPECT_EQ(untouched->AsString(), "cipher");
}

}  // namespace
}  // namespace pdf

namespace pdf {
namespace {

// -------------------------------------------------- encrypted corpus files

// The trailer values of a real file found by a text scan: the last /Encrypt
// entry (a dictionary, or a reference resolved by searching "N G obj") and
// the last /ID array, collected into a new trailer dictionary.
class ScannedTrailer {
 public:
  explicit ScannedTrailer(std::string file) : file_(std::move(file)) {
    store_.SetOnIndObjLookup([this](TPDFObject*, int num, int gen, TPDFObject*& obj) {
      obj = FindObject(num, gen);
    });
    trailer_ = store_.NewDictionary();
    if (TPDFObject* encrypt = ValueAfterLast("/Encrypt")) trailer_->Add("Encrypt", encrypt);
    if (TPDFObject* id = ValueAfterLast("/ID")) trailer_->Add("ID", id);
  }
  TPDFDictionary* trailer() const { return trailer_; }

 private:
  TPDFObject* ValueAfterLast(const std::string& key) {
    for (size_t at = file_.rfind(key); at != std::string::npos && at > 0; at = file_.rfind(key, at - 1)) {
      const char next = file_[at + key.size()];
      if (std::isalnum(static_cast<unsigned char>(next))) continue;
      int length = 0;
      TPDFObject* value = store_.DecodeWithLength(file_, length, int(at + key.size() + 1));
      if (!PDFObjAs<TPDFNull>(value)) return value;
    }
    return nullptr;
  }

  TPDFObject* FindObject(int num, int gen) {
    const std::string header = std::to_string(num) + " " + std::to_string(gen) + " obj";
    for (size_t at = file_.rfind(header); at != std::string::npos; at = at ? file_.rfind(header, at - 1) : std::string::npos) {
      if (at > 0 && std::isdigit(static_cast<unsigned char>(file_[at - 1]))) continue;
      int length = 0;
      return store_.DecodeWithLength(file_, length, int(at + header.size() + 1));
    }
    return nullptr;
  }

  std::string file_;
  TPDFStructure store_;
  TPDFDictionary* trailer_ = nullptr;
};

// What qpdf says about a password: accepted (as user or owner password) and
// the file key.
struct QpdfVerdict {
  bool accepted = false;
  bool user = false, owner = false;
  std::string key;
};

QpdfVerdict AskQpdf(const QpdfWorkspace& ws, const std::string& file, const std::string& password) {
  QpdfVerdict v;
  ws.Run("--show-encryption-key --show-encryption --password='" + password + "' '" + file + "'", "verdict.txt");
  const std::string text = ws.Read("verdict.txt");
  v.user = text.find("Supplied password is user password") != std::string::npos;
  v.owner = text.find("Supplied password is owner password") != std::string::npos;
  v.accepted = v.user || v.owner;
  const std::string label = "Encryption key = ";
  const size_t at = text.find(label);
  if (at != std::string::npos) {
    const size_t end = text.find_first_not_of("0123456789abcdef", at + label.size());
    v.key = FromHex(text.substr(at + label.size(), end - at - label.size()));
  }
  return v;
}

// The passwords to try on a corpus file: the empty one, a wrong one, and
// those its name gives ("U=view,O=master") or its collection documents.
std::vector<std::string> CorpusPasswords(const std::filesystem::path& path) {
  std::vector<std::string> out = {"", "wrong"};
  const std::string name = path.filename().string();
  for (const char* key : {"U=", "O="}) {
    const size_t at = name.find(key);
    if (at == std::string::npos) continue;
    const size_t end = name.find_first_of(",.", at);
    out.push_back(name.substr(at + 2, end - at - 2));
  }
  if (path.parent_path().filename() == "real") {
    out.push_back("openpassword");
    out.push_back("permissionpassword");
  }
  return out;
}

// Every encrypted file of the corpus: the handler accepts exactly the
// passwords qpdf accepts and derives the same file key, except where it
// differs on purpose:
//  - refused: crypt filters other than /StdCF for strings and streams (an
//    /EFF-only filter for attachments), the empty password as AES-256
//    owner password, and an RC4 dictionary whose /Length is misspelt (40
//    bits then apply, as for any dictionary without /Length);
//  - accepted: revision 4 with a 40-bit RC4 crypt filter (/Length 5), which
//    qpdf refuses although the /U check holds (the one writer of such files
//    also pads the key for its objects, which no tool here follows).
TEST(CorpusEncryptionTest, PasswordsAndKeysAgreeWithQpdf) {
  QpdfWorkspace ws;
  if (!ws.available()) GTEST_SKIP() << "qpdf not available";
  const std::filesystem::path corpus = QUENDRAL_CORPUS_DIR;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.find("/Encrypt") != std::string::npos) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) GTEST_SKIP() << "no encrypted files in the corpus";

  const std::set<std::string> refusedWithDefaultLength = {"bad-encryption-length.pdf"};
  const std::set<std::string> acceptedAgainstQpdf = {"issue19484_1.pdf", "issue19484_2.pdf"};
  int agreed = 0, differOnPurpose = 0, unreadable = 0;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    ScannedTrailer scanned(std::string((std::istreambuf_iterator<char>(in)), {}));
    TPDFSecurityHandler h;
    h.Extract(scanned.trailer());
    if (h.Encrypted() == peDecrypted) {
      ++unreadable;  // /Encrypt only mentioned, or not found by the scan
      continue;
    }
    const std::string name = path.filename().string();
    for (const std::string& password : CorpusPasswords(path)) {
      const QpdfVerdict qpdf = AskQpdf(ws, path.string(), password);
      h.SetPassword(UTF8ToWide(password));
      const bool accepted = h.IsUserPassword() || h.IsOwnerPassword();
      const std::string where = name + " with \"" + password + "\"";
      const bool refusedOnPurpose =
          qpdf.accepted && !accepted &&
          (h.Encrypted() == peUnknownEncryption || refusedWithDefaultLength.count(name) ||
           (h.Encryption().Algorithm == eaAES256 && password.empty() && !qpdf.user));
      const bool acceptedOnPurpose = !qpdf.accepted && accepted && acceptedAgainstQpdf.count(name);
      if (refusedOnPurpose || acceptedOnPurpose) {
        std::printf("differs on purpose: %s (%s here)\n", where.c_str(), accepted ? "accepted" : "refused");
        ++differOnPurpose;
        continue;
      }
      EXPECT_EQ(accepted, qpdf.accepted) << where;
      if (accepted && qpdf.accepted) {
        EXPECT_EQ(ToHex(h.IndObjEncKey()), ToHex(qpdf.key)) << where;
        EXPECT_EQ(h.IsUserPassword(), qpdf.user) << where;
      }
      ++agreed;
    }
  }
  std::printf("%zu encrypted files: %d verdicts agree with qpdf, %d differ on purpose, %d without readable /Encrypt\n",
              files.size(), agreed, differOnPurpose, unreadable);
  EXPECT_GT(agreed, 100);
}

}  // namespace
}  // namespace pdf
