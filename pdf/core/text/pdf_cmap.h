#pragma once
// CMaps: the map from character codes of composite fonts to CIDs, and the
// /ToUnicode map from codes to Unicode text. A CMap is built by the parser of
// the PostScript CMap language from an embedded program or from one of the
// 165 predefined CMaps compiled into the engine; GetValue maps one code.
// The process-wide CID-to-Unicode tables of the code pages 932, 936, 949 and
// 950 live here too.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/base/pdf_byte_array.h"

namespace pdf {

class TZJQBuffer;
class TZJQWordPairList;

enum class TPDFVelcaniPDFLibraryCMapType { cmapToCode, cmapToUnicode, cmapGIDToCID };

// A code range. A CID range keeps the CID of StartCode in Value[0]; a bf
// range keeps up to four UTF-16 units (the others 0). CodeLength is the
// number of bytes of its codes as written in the program (<20> is one byte,
// <0020> two), 0 when not known (a decimal source or a range added without
// one); a code of one length never falls into a range of another.
struct TVelcaniPDFLibraryCMapRange {
  uint32_t StartCode = 0;
  uint32_t EndCode = 0;
  std::array<uint16_t, 4> Value = {};
  uint8_t CodeLength = 0;
};

// Mapping sections; kept for completeness of the CMap record, never filled.
struct TVelcaniPDFLibraryCMapSection {};

class TVelcaniPDFLibraryCMap {
 public:
  TVelcaniPDFLibraryCMap() = default;
  virtual ~TVelcaniPDFLibraryCMap() = default;
  TVelcaniPDFLibraryCMap(const TVelcaniPDFLibraryCMap&) = delete;
  TVelcaniPDFLibraryCMap& operator=(const TVelcaniPDFLibraryCMap&) = delete;

  void SetIdentityMapping() { FIdentityMapping = true; }
  // Appends a codespace range of codes CodeSize bytes long (kept in the
  // range's CodeLength; sizes outside 1..4 keep 0).
  void AddCodespaceRange(uint32_t StartCode, uint32_t EndCode, uint32_t CodeSize);
  // Appends a CID range whose Value[0] is the low 16 bits of Ch.
  void AddCIDRange(uint32_t StartCode, uint32_t EndCode, uint32_t Ch, uint8_t CodeLength = 0);
  // Appends a bf range holding the first four units of S (zeros after).
  void AddBFRange(uint32_t StartCode, uint32_t EndCode, std::u16string_view S, uint8_t CodeLength = 0);

  // Maps Code. Identity: Values[0] = low 16 bits of Code, result Code.
  // Code-to-CID maps with CID ranges: the first range holding Code gives
  // Values[0] and 1. Otherwise the bf ranges: the first holding Code with a
  // non-zero value gives the values and the number of the last non-zero one.
  // -1 when unmapped. Values are always set (zeros when unmapped).
  // Without a length every range may hold Code; with CodeLength 1..4 only
  // the ranges of that length or of no known length.
  int GetValue(uint32_t Code, std::array<uint16_t, 4>& Values) const { return GetValue(Code, 0, Values); }
  int GetValue(uint32_t Code, int CodeLength, std::array<uint16_t, 4>& Values) const;

  // The number of bytes (1..4) of the code at the start of Bytes by the
  // codespace ranges: the shortest range whose every byte bounds hold the
  // leading bytes. When none does, the shortest range length whose first
  // byte bounds hold Bytes[0], else the shortest length of all (a result
  // above Bytes.size() means the code is cut off). 0 when this CMap has no
  // codespace range of a known length, or Bytes is empty.
  int CodeLengthAt(std::string_view Bytes) const { return CodespaceCodeLength(FCodespaceRanges, Bytes); }
  // CodeLengthAt over any list of codespace ranges (a usecmap chain's).
  static int CodespaceCodeLength(const std::vector<TVelcaniPDFLibraryCMapRange>& Ranges, std::string_view Bytes);

  TPDFVelcaniPDFLibraryCMapType CMapType() const { return FCMapType; }
  void SetCMapType(TPDFVelcaniPDFLibraryCMapType Value) { FCMapType = Value; }
  int UseCMap() const { return FUseCMap; }
  void SetUseCMap(int Value) { FUseCMap = Value; }
  const std::string& CMapName() const { return FCMapName; }
  void SetCMapName(std::string Value) { FCMapName = std::move(Value); }
  const std::string& UseCMapName() const { return FUseCMapName; }
  void SetUseCMapName(std::string Value) { FUseCMapName = std::move(Value); }
  bool SingleByteCMap() const { return FSingleByteCMap; }
  bool IdentityMapping() const { return FIdentityMapping; }

  const std::vector<TVelcaniPDFLibraryCMapRange>& CodespaceRanges() const { return FCodespaceRanges; }
  const std::vector<TVelcaniPDFLibraryCMapRange>& CIDRanges() const { return FCIDRanges; }
  const std::vector<TVelcaniPDFLibraryCMapRange>& BFRanges() const { return FBFRanges; }

  int CIDCount = 0;
  int BFCount = 0;

 private:
  friend class TVelcaniPDFLibraryCMapParser;

  std::vector<TVelcaniPDFLibraryCMapSection> FSections;
  std::vector<TVelcaniPDFLibraryCMapRange> FCodespaceRanges;
  std::vector<TVelcaniPDFLibraryCMapRange> FCIDRanges;
  std::vector<TVelcaniPDFLibraryCMapRange> FBFRanges;
  std::string FCMapName;
  bool FIdentityMapping = false;
  TPDFVelcaniPDFLibraryCMapType FCMapType = TPDFVelcaniPDFLibraryCMapType::cmapToCode;
  bool FSingleByteCMap = false;
  int FUseCMap = -1;
  std::string FUseCMapName;
};

// Parser of the PostScript CMap language. It never fails on malformed
// structure (unknown tokens are ignored, sections without a valid count are
// skipped, invalid entries dropped); a decimal token that is not a valid
// integer where a number is needed raises EConvertError, as StrToIntA does.
class TVelcaniPDFLibraryCMapParser {
 public:
  TVelcaniPDFLibraryCMapParser();

  // Parses from the buffer's position to its end (or "endcmap") into a new
  // CMap owned by the caller. The buffer must stay alive during the call.
  std::unique_ptr<TVelcaniPDFLibraryCMap> ParseCMap(TZJQBuffer& Buffer);

 private:
  std::string ReadToken();
  void PushToken(const std::string& Token);
  const std::string& History(size_t Back) const;
  void AddBFEntry(const std::string& S, const std::string& E, const std::string& D);
  void AddCIDEntry(const std::string& S, const std::string& E, const std::string& C);
  void ReadBFArray(const std::string& S, const std::string& E);
  void MarkSingleByte(const std::string& S);

  TZJQBuffer* FBuffer = nullptr;
  TZJQByteArray FEndOfLine;
  TZJQByteArray FAllWhitespace;
  TZJQByteArray FNonCharacter;
  TZJQByteArray FArray;
  TVelcaniPDFLibraryCMap* FCMap = nullptr;
  std::vector<std::string> FTokenStack;  // the last ten tokens, newest first
};

// Parses a CMap program held in a byte string.
std::unique_ptr<TVelcaniPDFLibraryCMap> ParseCMapString(const std::string& Program);

// The 165 predefined CMap names in table order; the program of the k-th
// (1-based) is resource 11000 + k.
inline constexpr int kPredefinedCMapCount = 165;
extern const std::array<std::string_view, kPredefinedCMapCount> kPredefinedCMapNames;

// 1-based position of a predefined CMap name (exact comparison), 0 when the
// name is not predefined.
int PredefinedCMapIndex(std::string_view Name);
// The inflated program of the predefined CMap with that position; raises
// EResNotFound for a position outside 1..165.
std::string PredefinedCMapProgram(int Index);

// The CID-to-Unicode table of a code page (932, 936, 949, 950; any other
// value uses the slot of 932 and asks for resource 11000 + CodePage), loaded
// on the first request and shared for the rest of the run; the caller must
// not free it. A missing resource raises EResNotFound at the first request;
// the slot then keeps its empty list.
TZJQWordPairList& GetCIDToUnicodeMap(int CodePage);

}  // namespace pdf
