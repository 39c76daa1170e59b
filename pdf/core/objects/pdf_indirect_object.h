#pragma once
// Indirect objects of a loaded document: where each object lies (a byte
// offset in the held file or a place in an object stream), parsed the first
// time it is asked for and decrypted once. Parsing is tolerant: a header a few
// bytes away from the recorded offset is still found, an object without a
// matching header becomes a null object, and a stream whose /Length is
// missing or wrong is cut at its "endstream".

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pdf {

class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TPDFStructure;

// One decoded object stream, kept by the document for its lifetime.
struct TPDFObjectStream {
  // An item of the (number, offset) pairs: its value when it is a number.
  struct TIndexItem {
    double Value = 0;
    bool IsNumber = false;
  };

  std::string DecodedStream;
  // The pairs from the start of the data, parsed as one array, as a table:
  // a stream of 65,000 objects would keep 130,000 number objects otherwise.
  std::vector<TIndexItem> Index;
  bool IndexParsed = false;  // false when the pairs do not parse as an array
  int32_t First = 0;
  int32_t N = 0;
  // Object number to its first pair, made when a cross-reference entry's
  // index does not name that object (writers that wrap indices above 65535).
  std::unordered_map<int32_t, int32_t> IndexOf;
  bool IndexOfBuilt = false;
};

// What an indirect object asks of the document that holds it; the document
// (TPDFDocument) is its implementation.
class TPDFIndObjHost {
 public:
  // The held file.
  virtual std::string_view Source() const = 0;
  // The store the objects are parsed into.
  virtual TPDFStructure* Structure() const = 0;
  // The parsed object with that number, or null.
  virtual TPDFObject* LookupObject(int32_t ObjNum, int32_t GenNum = 0) = 0;
  // The decoded object stream Stream (object StreamObjNum), kept by the host.
  virtual TPDFObjectStream* DecodedObjectStream(TPDFStream* Stream, int32_t StreamObjNum) = 0;
  // Where a scan of the whole file finds the header of ObjNum GenNum, or -1.
  virtual int64_t ScannedLocation(int32_t ObjNum, int32_t GenNum) = 0;
  // An object was found away from where the cross-reference data says.
  virtual void SetRepaired() = 0;
  // The nesting guard of first-time parses: false when nested too deep;
  // every successful EnterLookup is followed by one LeaveLookup.
  virtual bool EnterLookup() = 0;
  virtual void LeaveLookup() = 0;
  // Whether objects are to be decrypted, and the decryption of one object.
  virtual bool CanDecrypt() const = 0;
  virtual void DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) = 0;

 protected:
  virtual ~TPDFIndObjHost() = default;
};

class TPDFIndObj {
 public:
  explicit TPDFIndObj(TPDFIndObjHost* AParent) : FParent(AParent) {}
  TPDFIndObj(const TPDFIndObj&) = delete;
  TPDFIndObj& operator=(const TPDFIndObj&) = delete;

  // The object: parsed on first use and decrypted once. Never null after a
  // parse (a failed parse gives a null object); null while the object is
  // being parsed (a reference cycle) and when lookups nest deeper than the
  // document allows.
  TPDFObject* Obj();
  // Decrypts strings and streams of the parsed object once, when the
  // document can decrypt.
  void Decrypt();
  // The object's text: the bytes of the held file at its position, or, for
  // an object in an object stream, its header and value from that stream.
  std::string Source();

  int32_t ObjNum() const { return FObjNum; }
  int32_t GenNum() const { return FGenNum; }
  bool Decoded() const { return FDecoded; }
  bool Decrypted() const { return FDecrypted; }
  bool Compact() const { return FCompact; }
  bool DecodeError() const { return FDecodeError; }
  int32_t DecodeMode() const { return FDecodeMode; }
  int32_t Position() const { return FPosition; }
  int32_t Length() const { return FLength; }

  // Set by the document when it builds its object list, or when it registers
  // a new object that is already parsed.
  void Setup(int32_t ObjNum, int32_t GenNum, int32_t Position, int32_t Length, bool Compact,
             int32_t ObjStrNum, int32_t ObjStrIndex, int32_t DecodeMode);
  void SetParsed(TPDFObject* Object);
  void ClearDecrypted() { FDecrypted = false; }

 private:
  void Parse();
  TPDFObject* ParseFromFile();
  TPDFObject* ParseFromText(const std::string& Text);
  // The stream object for Dict when stream data follows it in Text after
  // Start (0-based); Dict itself otherwise.
  TPDFObject* DetectStream(TPDFDictionary* Dict, std::string_view Text, int64_t Start, bool FromFile);

  TPDFIndObjHost* FParent;
  int32_t FObjNum = 0;
  int32_t FGenNum = 0;
  int32_t FPosition = 0;
  int32_t FLength = 0;
  bool FCompact = false;
  int32_t FObjStrNum = 0;
  int32_t FObjStrIndex = 0;
  bool FDecoded = false;
  TPDFObject* FObj = nullptr;  // owned by the document's store
  bool FDecrypted = false;
  bool FDecodeError = false;
  int32_t FDecodeMode = 2;
};

}  // namespace pdf
