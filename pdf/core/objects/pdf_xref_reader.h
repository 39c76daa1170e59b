#pragma once
// Reader of a PDF file's cross-reference data: finds the last section through
// "startxref", reads classic tables and cross-reference streams and follows
// /XRefStm and /Prev to every earlier section, reporting entries, trailers and
// section positions through callbacks. It keeps no table itself: the document
// collects the entries, and the first entry reported for an object number is
// the newest. Trailers are parsed once, into the store the reader is given,
// and reported as those dictionaries.
//
// A section already read is not read again: a branch that returns to it
// (a hybrid trailer's /XRefStm stream and the trailer itself naming the
// same earlier section through /Prev, or a chain that loops) ends there with
// that section's result, success while it is still being read. Hostile data
// stays bounded: the chain is at most kMaxSections long, and entry counts
// larger than the data stop where the data ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pdf {

class TPDFDictionary;
class TPDFStructure;

class TPDFXRefReader {
 public:
  // One entry: for 'n' the byte offset N and generation G, for 'c' the object
  // stream's number N and the index G, for 'f' the next free object and
  // generation; other types report ' ' with N and G 0.
  using TXRefItemEvent = std::function<void(int32_t O, int64_t N, int32_t G, char T)>;
  // A trailer (or cross-reference stream dictionary) as parsed into the
  // reader's store. The reader has read what it needs of it before it
  // reports it, so the receiver may change it.
  using TXRefTrailerEvent = std::function<void(TPDFDictionary* Trailer)>;
  // A section is read at Pos (Pos >= 0), or the section read at -Pos failed.
  using TXRefReadEvent = std::function<void(int64_t Pos)>;

  static constexpr int kMaxSections = 400;

  // A reader over the file's bytes, which must outlive it. Trailers are
  // parsed into Store (which must outlive the reader), or without one into
  // a store of the reader's own that lives as long as the reader.
  explicit TPDFXRefReader(std::string_view Source, TPDFStructure* Store = nullptr);
  ~TPDFXRefReader();

  // The value of the last "startxref" of the file; 0 when none is found.
  int64_t FindXRefPos() const;
  // Reads the section at Start and every section it chains to; true when the
  // chain was read to its end.
  bool ReadXRef(int64_t Start);

  bool HasXRefStream() const { return FHasXRefStream; }
  bool Hybrid() const { return FHybrid; }
  int64_t LastStartPos() const { return FLastStartPos; }
  int64_t Offset() const { return FOffset; }
  void SetOffset(int64_t Value) { FOffset = Value; }

  TXRefItemEvent OnXRefItem;
  TXRefTrailerEvent OnXRefTrailer;
  TXRefReadEvent OnXRefRead;

 private:
  // Up to Count bytes at Pos + FOffset, cut at the end of the data.
  std::string_view ReadAt(int64_t Pos, int64_t Count) const;
  // The section at Start (after filler bytes) and the sections it chains to.
  bool ReadSection(int64_t Start);
  bool ReadTable(int64_t Pos);
  bool ReadTableTrailer(int64_t Pos);
  bool ReadStream(int64_t Pos);
  void ReportItem(int32_t O, int64_t N, int32_t G, char T);

  std::string_view FSource;
  std::unique_ptr<TPDFStructure> FOwnStore;
  TPDFStructure* FStore;
  bool FHasXRefStream = false;
  bool FHybrid = false;
  int64_t FLastStartPos = -1;
  int64_t FOffset = 0;
  int FSectionsRead = 0;
  // Sections met so far by start: true once read to the end of their chain
  // or while being read, false when they failed.
  std::unordered_map<int64_t, bool> FVisited;
};

}  // namespace pdf
