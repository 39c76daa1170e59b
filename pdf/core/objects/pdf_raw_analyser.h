#pragma once
// The scan that rebuilds a document's object list when its cross-reference
// data cannot be used: every "N G obj" header of the file and the text of the
// last trailer dictionary.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class TStream;

class TZJQRawAnalyser {
 public:
  TZJQRawAnalyser() = default;

  // Scans the whole stream from offset 0. Call once.
  void LoadFromStream(TStream& Input);
  // The same scan over bytes already in memory.
  void LoadFromBytes(std::string_view Bytes);

  int32_t ObjectCount() const { return static_cast<int32_t>(FObjNumList.size()); }
  // The header at Index (0-based); 0 when Index is out of range.
  int32_t GetObjNum(int32_t Index) const;
  int32_t GetGenNum(int32_t Index) const;
  // Offset of the first digit of the header's object number.
  int64_t GetLocation(int32_t Index) const;

  // The last trailer dictionary's text from "<<" to its closing ">>"; empty
  // when the file has no "trailer" keyword followed by "<<".
  const std::string& Trailer() const { return FTrailer; }

 private:
  void ScanHeaders(std::string_view Bytes);
  void FindTrailer(std::string_view Bytes);

  std::vector<int32_t> FObjNumList;
  std::vector<int32_t> FGenNumList;
  std::vector<int64_t> FLocationList;
  std::string FTrailer;
};

}  // namespace pdf
