#pragma once
// The security handler (pdf/core/crypto/pdf_encryption.h) applied to the
// objects of a document: the /Encrypt dictionary and the file identifier read
// from a trailer, strings and streams of an object decrypted in place, and the
// whole-document decryption of a file without identifier.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pdf/core/crypto/pdf_encryption.h"

namespace pdf {

class TPDFArray;
class TPDFDictionary;
class TPDFObject;

// The /Encrypt entry of Trailer as a record: DictionaryPresent when the entry
// exists (of any kind); an indirect /Encrypt gives DictionaryObjNum and is
// resolved through the reference. Values inside it given as references
// (an indirect /CF, say) are resolved one level; then TakeEncryptValues.
// Extracted is set.
TPDFEncryption ReadEncryptDictionary(const TPDFDictionary* Trailer);

// The bytes of the first item of the trailer's /ID when /ID is an array (or a
// reference to one) whose first item is a string; nullopt otherwise.
std::optional<std::string> ReadFileID(const TPDFDictionary* Trailer);

// The trailer's /ID when it is an array; otherwise /ID is replaced by a new
// array of two equal hexadecimal strings holding the MD5 digest of the
// current date and time written as a decimal number. Null for a trailer
// without store.
TPDFArray* GetID(TPDFDictionary* Trailer);

// Reads /Encrypt and the first /ID string of Trailer into Handler
// (ReadEncryptDictionary, ReadFileID), which resets the accepted password.
void ExtractEncryption(TPDFSecurityHandler& Handler, const TPDFDictionary* Trailer);

// Decrypts in place, under Key, every string and stream in Obj: each value
// of a dictionary and each item of an array in turn; a stream's data (its
// /Length follows the new size) and then its dictionary. References are
// not followed, names and numbers not touched, and the changed flags stay
// as they were. Nesting deeper than kPDFMaxNesting levels is left as it
// is, and an object reached twice is decrypted once. Nothing happens
// without a password accepted by Handler or with an empty key.
void DecryptPDFObject(const TPDFSecurityHandler& Handler, const std::string& Key, TPDFObject* Obj);

// What whole-document decryption needs of the document.
struct TPDFDecryptionHost {
  TPDFDictionary* Trailer = nullptr;
  // Parses every indirect object that is not in an object stream, which
  // decrypts it on its first use (an exception for one object is ignored),
  // then clears the decrypted mark of every object.
  std::function<void()> DecryptAllObjects;
  // Removes indirect object ObjNum (the former /Encrypt dictionary) from the
  // document and rebuilds its object-number index.
  std::function<void(int32_t ObjNum)> RemoveIndirectObject;
};

// Whole-document decryption, only when Handler.Encrypted() is peEncrypted
// and a password was accepted (else false): Host.DecryptAllObjects();
// /Encrypt removed from the trailer; when it was a reference, the reference
// is offered to the store and, when it named a dictionary, that indirect
// object is removed (Host.RemoveIndirectObject). The trailer is read again
// into the handler's record (the accepted password stays), so Encrypted()
// answers peDecrypted from now on. True when done.
bool DecryptDocument(TPDFSecurityHandler& Handler, const TPDFDecryptionHost& Host);

}  // namespace pdf
