#include "pdf/core/objects/pdf_object_security.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "pdf/core/base/pdf_unicode.h"
#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/core/crypto/pdf_cipher.h"
#include "pdf/core/crypto/pdf_digest.h"
#include "pdf/core/crypto/pdf_encryption_test_util.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf::testing {

// The objects of a file in which every object lies plainly ("N G obj" at the
// start of a line, no object streams, as qpdf --qdf writes), parsed into one
// store: enough to exercise decryption before the document loader exists.
class PlainObjectFile {
 public:
  explicit PlainObjectFile(std::string file) : file_(std::move(file)) {
    store_.SetOnIndObjLookup([this](TPDFObject*, int num, int, TPDFObject*& obj) {
      auto it = objects_.find(num);
      obj = it == objects_.end() ? nullptr : it->second;
    });
    struct Pending {
      TPDFDictionary* dict;
      size_t dataStart;
    };
    std::map<int, Pending> streams;
    for (size_t line = 0, eol = 0; line < file_.size(); line = eol + 1) {
      eol = file_.find('\n', line);
      if (eol == std::string::npos) eol = file_.size();
      const std::string head = file_.substr(line, eol - line);
      if (head.empty() || !std::isdigit(static_cast<unsigned char>(head[0])) || head.size() < 7 ||
          head.compare(head.size() - 4, 4, " obj") != 0 || eol + 1 >= file_.size())
        continue;
      const int num = std::atoi(head.c_str());
      int length = 0;
      TPDFObject* obj = store_.DecodeWithLength(file_, length, int(eol + 2));
      objects_[num] = obj;
      size_t after = eol + 1 + size_t(std::max(length, 0));
      while (after < file_.size() && std::isspace(static_cast<unsigned char>(file_[after]))) ++after;
      if (auto* dict = PDFObjAs<TPDFDictionary>(obj); dict && file_.compare(after, 6, "stream") == 0) {
        size_t data = after + 6;
        if (data < file_.size() && file_[data] == '\r') ++data;
        if (data < file_.size() && file_[data] == '\n') ++data;
        streams[num] = {dict, data};
      }
    }
    // Streams once every object (and so every indirect /Length) is known.
    for (auto& [num, pending] : streams) {
      TPDFStream* stream = store_.NewStream("");
      for (const TPDFEntry& e : pending.dict->Entries()) stream->Dictionary()->SetEntry(e);
      const int length = pending.dict->IntValue("Length", 0);
      stream->SetStream(file_.substr(pending.dataStart, size_t(std::max(length, 0))));
      stream->SetChanged(false);
      stream->Dictionary()->SetChanged(false);
      objects_[num] = stream;
    }
    for (auto& [num, obj] : objects_) obj->Own(num, 0);
    const size_t trailer = file_.rfind("trailer");
    if (trailer != std::string::npos) {
      int length = 0;
      trailer_ = PDFObjAs<TPDFDictionary>(store_.DecodeWithLength(file_, length, int(trailer + 8)));
    }
  }

  TPDFStructure& store() { return store_; }
  TPDFDictionary* trailer() const { return trailer_; }
  std::map<int, TPDFObject*>& objects() { return objects_; }
  TPDFObject* object(int num) const {
    auto it = objects_.find(num);
    return it == objects_.end() ? nullptr : it->second;
  }

 private:
  std::string file_;
  TPDFStructure store_;
  std::map<int, TPDFObject*> objects_;
  TPDFDictionary* trailer_ = nullptr;
};

// A text form of an object for comparisons: strings as hexadecimal bytes
// whatever their written form, streams with their data, and /Length left
// out (its value differs between encrypted and plain files).
inline std::string Canonical(TPDFObject* obj, int depth = 0) {
  if (obj == nullptr) return "~";
  if (depth > 50) return "...";
  if (auto* s = PDFObjAs<TPDFString>(obj)) return "<" + ToHex(s->AsString()) + ">";
  if (auto* d = PDFObjAs<TPDFDictionary>(obj)) {
    std::string out = "<<";
    for (const TPDFEntry& e : d->Entries()) {
      if (e.Key && e.Key->Name() == "Length") continue;
      out += "/" + (e.Key ? e.Key->Name() : std::string("?")) + " " + Canonical(e.Value, depth + 1) + " ";
    }
    return out + ">>";
  }
  if (auto* a = PDFObjAs<TPDFArray>(obj)) {
    std::string out = "[";
    for (int i = 0; i < a->Count(); ++i) out += Canonical(a->GetItem(i), depth + 1) + " ";
    return out + "]";
  }
  if (auto* st = PDFObjAs<TPDFStream>(obj))
    return Canonical(st->Dictionary(), depth + 1) + "stream:" + ToHex(st->Stream());
  return obj->Output();
}

}  // namespace pdf::testing

namespace pdf {
namespace {

using testing::Canonical;
using testing::FromHex;
using testing::PlainObjectFile;
using testing::PlainPdf;
using testing::QpdfFileKey;
using testing::QpdfWorkspace;
using testing::ScanEncryption;
using testing::ToHex;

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
  ExtractEncryption(h, enc.trailer());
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
    DecryptPDFObject(h, key, obj);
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
  ExtractEncryption(h, enc.trailer());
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
      if (!key.empty()) DecryptPDFObject(h, key, obj);
    }
  };
  host.RemoveIndirectObject = [&](int32_t num) { removed.push_back(num); };
  ASSERT_TRUE(DecryptDocument(h, host));

  EXPECT_EQ(removed, std::vector<int>{encryptNum});
  EXPECT_EQ(enc.trailer()->FindValueByKeyName("Encrypt"), nullptr);
  EXPECT_EQ(h.Encrypted(), peDecrypted);
  EXPECT_FALSE(h.CanDecrypt());
  EXPECT_TRUE(h.ObjectKey(1, 0).empty());
  // A second whole-document decryption has nothing to do.
  EXPECT_FALSE(DecryptDocument(h, host));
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
    ExtractEncryption(h, parse(unsupported));
    EXPECT_EQ(h.Encrypted(), peUnknownEncryption) << unsupported;
    h.SetPassword(u"");
    EXPECT_FALSE(h.IsUserPassword()) << unsupported;
  }
  TPDFSecurityHandler plain;
  ExtractEncryption(plain, parse("<< /Root 1 0 R >>"));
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

  DecryptPDFObject(h, key, outer);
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
  DecryptPDFObject(h, "", untouched);
  TPDFSecurityHandler none;
  DecryptPDFObject(none, key, untouched);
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
    ExtractEncryption(h, scanned.trailer());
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
