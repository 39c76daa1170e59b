/*
 * Reads a trailer's /Encrypt values and first /ID string into a security handler, adds an /ID
 * array to a trailer that lacks one, and decrypts objects. DecryptPDFObject walks strings, arrays,
 * dictionaries and streams, each once and within the depth limit, and puts the handler's plaintext
 * in place of their bytes while keeping their changed flags. DecryptDocument works only on an
 * encrypted document whose handler can decrypt. It has the host decrypt every object, then drops
 * /Encrypt and its dictionary and reads the encryption record again.
 */
#include "pdf/core/objects/pdf_object_security.h"

#include <chrono>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/core/crypto/pdf_digest.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf {

namespace {

std::optional<double> NumberValue(const TPDFDictionary* Dict, std::string_view Key) {
  // A value of another kind counts as absent, not as zero.
  if (const auto* n = PDFObjAs<TPDFNumeric>(Dict->FindValueByKeyName(Key, true))) return n->AsDouble();
  return std::nullopt;
}

std::string StringValueOf(const TPDFDictionary* Dict, std::string_view Key) {
  if (const auto* s = PDFObjAs<TPDFString>(Dict->FindValueByKeyName(Key, true))) return s->AsString();
  return {};
}

std::string NameValue(const TPDFDictionary* Dict, std::string_view Key) {
  if (const auto* n = PDFObjAs<TPDFName>(Dict->FindValueByKeyName(Key, true))) return n->Name();
  return {};
}

// Values given as indirect references are resolved one level (writers put
// for example /CF into an object of its own); nothing found counts as absent.
TPDFEncryptValues ReadValues(const TPDFDictionary* Dict) {
  TPDFEncryptValues v;
  v.Filter = NameValue(Dict, "Filter");
  // V and R default to 0 and Length to 40 bits; P stays an empty optional, so a missing /P can be
  // told apart from 0.
  v.V = NumberValue(Dict, "V").value_or(0);
  v.R = NumberValue(Dict, "R").value_or(0);
  v.Length = NumberValue(Dict, "Length").value_or(40);
  v.O = StringValueOf(Dict, "O");
  v.U = StringValueOf(Dict, "U");
  v.OE = StringValueOf(Dict, "OE");
  v.UE = StringValueOf(Dict, "UE");
  v.Perms = StringValueOf(Dict, "Perms");
  v.P = NumberValue(Dict, "P");
  if (const auto* b = PDFObjAs<TPDFBoolean>(Dict->FindValueByKeyName("EncryptMetadata", true)))
    v.EncryptMetadata = b->AsBoolean();
  // True only when both /StrF and /StmF name StdCF; a missing one gives an empty name and so
  // false.
  v.StdCFFilters = NameValue(Dict, "StrF") == "StdCF" && NameValue(Dict, "StmF") == "StdCF";
  if (const auto* cf = PDFObjAs<TPDFDictionary>(Dict->FindValueByKeyName("CF", true)))
    if (const auto* std = PDFObjAs<TPDFDictionary>(cf->FindValueByKeyName("StdCF", true))) {
      v.CFM = NameValue(std, "CFM");
      v.CFLength = NumberValue(std, "Length");
    }
  return v;
}

// Days since 1899-12-30 with the time of day as fraction, as text.
std::string DateTimeNumberText() {
  using namespace std::chrono;
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  char text[64];
  // 86400 seconds per day, plus the 25569 days from 1899-12-30 to the epoch: 43200 seconds after
  // the epoch gives 25569.5.
  std::snprintf(text, sizeof text, "%.10f", seconds / 86400.0 + 25569.0);
  return text;
}

}  // namespace

TPDFEncryption ReadEncryptDictionary(const TPDFDictionary* Trailer) {
  TPDFEncryption e;
  // Set even for a null trailer, so the record shows that a read took place.
  e.Extracted = true;
  if (Trailer == nullptr) return e;
  // Read without resolving, so that a reference's object number can be recorded.
  TPDFObject* entry = Trailer->FindValueByKeyName("Encrypt");
  // Present even when the reference leads to no dictionary; no values are taken then.
  e.DictionaryPresent = entry != nullptr;
  if (auto* ref = PDFObjAs<TPDFIndRef>(entry)) {
    e.DictionaryObjNum = ref->ObjNum;
    entry = ref->Obj();
  }
  if (const auto* dict = PDFObjAs<TPDFDictionary>(entry)) TakeEncryptValues(ReadValues(dict), e);
  return e;
}

std::optional<std::string> ReadFileID(const TPDFDictionary* Trailer) {
  if (Trailer == nullptr) return std::nullopt;
  const auto* id = PDFObjAs<TPDFArray>(Trailer->FindValueByKeyName("ID", true));
  if (id == nullptr) return std::nullopt;
  // Only item 0 is used; when it is not a string, there is no ID.
  if (const auto* first = PDFObjAs<TPDFString>(id->GetItem(0))) return first->AsString();
  return std::nullopt;
}

TPDFArray* GetID(TPDFDictionary* Trailer) {
  if (Trailer == nullptr) return nullptr;
  if (auto* id = PDFObjAs<TPDFArray>(Trailer->FindValueByKeyName("ID"))) return id;
  TPDFObjectOwner* store = Trailer->Owner();
  // A free-standing trailer cannot make objects, so no ID is added.
  if (store == nullptr) return nullptr;
  TMD5Digest md5;
  MD5OfString(DateTimeNumberText(), md5);
  const std::string digest = MD5DigestToString(md5);
  // Both items hold the same hex digest of the current time's text.
  TPDFString* first = store->NewString(digest, smHex);
  TPDFString* second = store->NewString(digest, smHex);
  TPDFArray* id = store->NewArray();
  id->Add(first);
  id->Add(second);
  Trailer->Add("ID", id);
  return id;
}

void ExtractEncryption(TPDFSecurityHandler& Handler, const TPDFDictionary* Trailer) {
  Handler.SetEncryption(ReadEncryptDictionary(Trailer));
  // Cleared when the trailer has no ID, so no ID from an earlier call stays.
  if (auto id = ReadFileID(Trailer)) Handler.SetFileID(std::move(*id));
  else Handler.ClearFileID();
}

namespace {

// The walk of DecryptPDFObject: depth-bounded, each object once.
class TObjectDecryptor {
 public:
  TObjectDecryptor(const TPDFSecurityHandler& Handler, const std::string& Key)
      : FHandler(Handler), FKey(Key) {}

  void Walk(TPDFObject* Obj, int Depth) {
    // Objects at depth kPDFMaxNesting are still handled; only deeper ones are skipped.
    if (Obj == nullptr || Depth > kPDFMaxNesting) return;
    switch (Obj->SpyType()) {
      case kSpyString:
      case kSpyDictionary:
      case kSpyArray:
      case kSpyStream:
        break;
      default:
        return;  // names, numbers, references and the rest carry no ciphertext
    }
    // Shared objects and cycles are visited once, so a string held by two containers is not
    // decrypted twice.
    if (!FSeen.insert(Obj).second) return;
    if (auto* s = PDFObjAs<TPDFString>(Obj)) {
      DecryptString(s);
    } else if (auto* d = PDFObjAs<TPDFDictionary>(Obj)) {
      // Walks a copy of the entries, and values only, because keys are names.
      for (const TPDFEntry& e : std::vector<TPDFEntry>(d->Entries())) Walk(e.Value, Depth + 1);
    } else if (auto* a = PDFObjAs<TPDFArray>(Obj)) {
      for (int i = 0; i < a->Count(); ++i) Walk(a->GetItem(i), Depth + 1);
    } else if (auto* st = PDFObjAs<TPDFStream>(Obj)) {
      DecryptStream(st);
      Walk(st->Dictionary(), Depth + 1);
    }
  }

 private:
  void DecryptString(TPDFString* S) {
    // A failed decryption leaves the bytes as they were.
    auto plain = FHandler.DecryptBytes(FKey, S->AsString());
    if (!plain) return;
    // Decryption is not an edit: the flag is put back, so HasChanged reports only changes made by
    // callers.
    const bool changed = S->HasChanged();
    S->SetTo(*plain);
    S->SetChanged(changed);
  }

  void DecryptStream(TPDFStream* S) {
    auto plain = FHandler.DecryptBytes(FKey, S->Stream());
    if (!plain) return;
    TPDFDictionary* dict = S->Dictionary();
    // SetStream also writes /Length; keep every changed flag as it was.
    auto* length = dict ? PDFObjAs<TPDFNumeric>(dict->FindValueByKeyName("Length")) : nullptr;
    // A depth past kPDFMaxNesting stops the walk from descending, so these are the stream's and
    // the dictionary's own flags.
    const bool streamChanged = S->HasChangedAt(kPDFMaxNesting + 1);
    const bool dictChanged = dict ? dict->HasChangedAt(kPDFMaxNesting + 1) : false;
    const bool lengthChanged = length ? length->HasChanged() : false;
    S->SetStream(std::move(*plain));
    S->SetChanged(streamChanged);
    if (dict) dict->SetChanged(dictChanged);
    if (length) length->SetChanged(lengthChanged);
    // A /Length that was no number was replaced by a new unchanged-marked one.
    if (dict && !length)
      if (auto* added = PDFObjAs<TPDFNumeric>(dict->FindValueByKeyName("Length"))) added->SetChanged(false);
  }

  const TPDFSecurityHandler& FHandler;
  const std::string& FKey;
  std::unordered_set<TPDFObject*> FSeen;
};

}  // namespace

void DecryptPDFObject(const TPDFSecurityHandler& Handler, const std::string& Key, TPDFObject* Obj) {
  // Nothing is done without a key or when the handler cannot decrypt.
  if (Key.empty() || !Handler.CanDecrypt()) return;
  TObjectDecryptor(Handler, Key).Walk(Obj, 0);
}

bool DecryptDocument(TPDFSecurityHandler& Handler, const TPDFDecryptionHost& Host) {
  // Returns false and changes nothing unless the document is encrypted, the handler can decrypt
  // and a trailer is present.
  if (Handler.Encrypted() != peEncrypted || !Handler.CanDecrypt() || Host.Trailer == nullptr) return false;
  // All objects are decrypted while the handler still holds the encryption record that is about to
  // be replaced.
  if (Host.DecryptAllObjects) Host.DecryptAllObjects();
  TPDFDictionary* trailer = Host.Trailer;
  TPDFObject* entry = trailer->FindValueByKeyName("Encrypt");
  if (auto* ref = PDFObjAs<TPDFIndRef>(entry)) {
    const int32_t num = ref->ObjNum;
    // The kind is checked before the entry is deleted and the reference is removed.
    const bool isDictionary = PDFObjAs<TPDFDictionary>(ref->Obj()) != nullptr;
    trailer->DeleteEntryByKeyName("Encrypt");
    if (TPDFObjectOwner* store = ref->Owner()) store->RemoveObject(ref);
    // The indirect object is removed only when the reference led to a dictionary.
    if (isDictionary && Host.RemoveIndirectObject) Host.RemoveIndirectObject(num);
  } else {
    trailer->DeleteEntryByKeyName("Encrypt");
  }
  // Read again: without /Encrypt the document counts as not encrypted.
  // The accepted password stays.
  Handler.ReplaceEncryptionRecord(ReadEncryptDictionary(trailer));
  return true;
}

}  // namespace pdf
