#pragma once
// The reader of PDF object syntax: turns the bytes of one object (with
// everything nested in it) into objects of a store, made through the store's
// factories (TPDFObjectOwner). TPDFStructure::Decode and DecodeWithLength
// delegate here.
//
// The reader never fails: what it cannot read becomes a new null object of
// the store. Positions are 1-based, as the callers count them.
//
//  - Whitespace: bytes 0, 9, 10, 12, 13, 32. Delimiters: ( ) < > [ ] { } / %.
//    Whitespace and "%" comments before each object, key, value and array
//    item are skipped; the last byte of the source is never skipped.
//  - Dictionaries and arrays end where no further key/value or item can be
//    read; a missing ">>" or "]" is no error. In a dictionary a repeated key
//    replaces the earlier value at its place.
//  - An array whose first item is a reference reserves one spare slot per
//    "R" up to the first "]" so that reference lists fill without regrowth.
//  - Numbers: "-", "." or a digit starts one ("+" does not); an upper-case
//    "E" makes an exponent. Two integers followed by "R" make a reference.
//  - Literal strings are decoded (octal and backslash escapes, line-end
//    rules); hex strings ignore non-hex bytes and pad an odd digit with 0;
//    names decode "#XX". Names inside a dictionary or an array (keys and
//    values) are the store's shared names (TPDFObjectOwner::NewSharedName):
//    one object per bytes; a name parsed on its own is a new one.
//  - Containers nest at most kPDFMaxNesting levels; deeper input makes the
//    whole call yield a null object with length 0 (no stack overflow).
//  - Every object created is marked unchanged. Objects created before a
//    failure stay in the store and are released with it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pdf {

class TPDFName;
class TPDFObject;
class TPDFObjectOwner;

class TPDFParser {
 public:
  explicit TPDFParser(TPDFObjectOwner& Store) : FStore(Store) {}

  // Parses one object of Source from the 1-based StartPos. ObjectLength
  // receives the bytes from StartPos to just after the object, including
  // what was skipped before it (when no object can be read: the bytes
  // skipped; after a failure: 0). Never null.
  TPDFObject* DecodeWithLength(std::string_view Source, int& ObjectLength, int StartPos);

 private:
  unsigned char At(int Pos) const { return static_cast<unsigned char>(FSource[static_cast<size_t>(Pos - 1)]); }
  void Skip();
  TPDFObject* ReadObject(int Depth);
  TPDFObject* ReadDictionary(int Depth);
  TPDFObject* ReadArray(int Depth);
  bool MatchKeyword(std::string_view Keyword) const;
  TPDFObject* ReadNumberOrReference();
  double ReadNumberText(bool AllowExponent, bool& HadDot);
  TPDFObject* ReadLiteralString();
  TPDFObject* ReadHexString();
  // A name inside a container (Shared) comes from the store's
  // NewSharedName, one parsed on its own from NewName.
  TPDFObject* ReadName(bool Shared);

  TPDFObjectOwner& FStore;
  // Pairs and items of the dictionaries and arrays being read, those of
  // the innermost last.
  std::vector<std::pair<TPDFName*, TPDFObject*>> FEntries;
  std::vector<TPDFObject*> FItems;
  std::string_view FSource;
  int FLen = 0;  // n
  int FPos = 1;  // p, 1-based
};

// Decodes a literal string token given with its delimiters: the first and
// the last byte are dropped whatever they are; \b \t \n \f \r \( \) \\ and up
// to three octal digits are escapes; a backslash before a line end removes
// both; before any other byte (or standing last) the backslash is dropped.
// Bare CR bytes are kept.
std::string DecodeLiteralString(std::string_view Source);

// Decodes a hex string token "<...>": empty unless Source starts with "<"
// and ends with ">". Of the bytes between, letters and digits are kept
// (upper-cased), a "0" is appended to an odd count, and each pair becomes a
// byte; a pair holding a letter beyond F gives the byte 0.
std::string DecodeHexString(std::string_view Source);

}  // namespace pdf
