// Reader of TrueType and OpenType font programs into plain tables: the
// table directory, head, maxp, loca, glyf (a glyph decoded into contours or
// components when it is asked for), post (glyph names), cmap (formats 0, 4 and 6 as
// lists of code/glyph mappings), hhea and hmtx (advance widths in 1/1000
// em). All numbers in a font are big-endian.
//
// Loading never fails loudly: a missing or unusable table leaves its part
// empty; reads past the end of the data give no values. Bounds on hostile
// programs: unitsPerEm outside 16..16384 counts as 1000 for the metrics; a
// format 4 cmap keeps only the first mapping of each code (so overlapping
// segments cannot multiply the mappings); loca offsets are accepted up to
// the length of glyf. The parser keeps the program's bytes; glyphs are
// decoded on request (a page needs few glyphs of a font, and the encoded
// form is the most compact).
//
// A loaded parser is immutable: every lookup is const and may be used from
// several threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pdf {

struct TPDFTTttcfTable {
  std::string tag;
  double version = 0;
  uint32_t numFonts = 0;
  std::vector<uint32_t> offsets;
  uint32_t ulDsigTag = 0, ulDsigLength = 0, ulDsigOffset = 0;
};

struct TPDFTTOffsetTable {
  double snftVersion = 0;
  uint16_t numTables = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
};

struct TPDFTTDirectoryEntry {
  uint32_t tag = 0;
  std::string tagName;  // the tag as 4 characters ("glyf", "CFF ")
  uint32_t checkSum = 0;
  uint32_t offset = 0;  // from the start of the data handed to Load
  uint32_t length = 0;
};

struct TPDFTTheadTable {
  double version = 0, fontRevision = 0;
  uint16_t flags = 0;
  uint16_t unitsPerEm = 0;
  uint32_t created = 0, modified = 0;  // low 32 bits of the dates
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t macStyle = 0;
  int16_t indexToLocFormat = 0;
  int16_t glyphDataFormat = 0;
};

struct TPDFTTmaxpTable {
  double version = 0;
  uint16_t numGlyphs = 0;
};

struct TPDFTTpostTable {
  double version = 0, italicAngle = 0;
  int16_t underlinePosition = 0, underlineThickness = 0;
  uint32_t isFixedPitch = 0;
};

struct TPDFTThheaTable {
  // In 1/1000 em.
  int32_t Ascender = 0, Descender = 0, LineGap = 0, advanceWidthMax = 0;
  int32_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
  // In font units.
  int16_t caretSlopeRise = 0, caretSlopeRun = 0, caretOffset = 0;
  int16_t numberOfHMetrics = 0;
};

struct TPDFTTPoint {
  int32_t X = 0, Y = 0;
};

// A component of a composite glyph. The component's points p map to
// (p.X * xscale + p.Y * scale10 + dx, p.X * scale01 + p.Y * yscale + dy),
// with (dx, dy) = (argument1, argument2) when flag 2 (offsets are x and y
// values) is set.
struct TPDFTTComposite {
  uint16_t flags = 0;
  uint16_t glyphIndex = 0;
  int32_t argument1 = 0, argument2 = 0;
  double xscale = 1, yscale = 1, scale01 = 0, scale10 = 0;
};

// A decoded glyph. A simple glyph has numberOfContours > 0 with its end
// points, points and flags (bit 1: on-curve); a composite glyph has
// numberOfContours 0 and components; an empty glyph has neither.
struct TPDFTTglyfTable {
  int32_t numberOfContours = 0;
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::vector<uint16_t> endPtsOfContours;
  std::vector<TPDFTTPoint> Points;
  std::vector<uint8_t> Flags;
  std::vector<TPDFTTComposite> Composites;
};
using TPDFTTGlyph = TPDFTTglyfTable;

// One cmap subtable as parallel lists of codes and glyph indexes, in the
// order the subtable yields them.
struct TPDFTTEncodingRecord {
  uint16_t platformID = 0, encodingID = 0;
  uint32_t offset = 0;
  uint16_t language = 0, format = 0;
  std::vector<uint16_t> Codes;
  std::vector<uint16_t> GlyfID;

  // The glyph of the first mapping with this code; -1 when none.
  int32_t GlyphOfCode(uint32_t Code) const;
  // The glyph of the first mapping whose code's low byte is LowByte; -1 when none.
  int32_t GlyphOfLowByte(uint8_t LowByte) const;

 private:
  friend class TPDFTrueTypeParser;
  void BuildIndex();
  std::vector<std::pair<uint16_t, uint16_t>> FSorted;  // (code, glyph), first mapping per code
  std::array<int32_t, 256> FByLowByte{};
};

class TPDFTrueTypeParser {
 public:
  TPDFTrueTypeParser();

  // Parses the font program whose offset table starts at FaceOffset (the
  // start of a face inside a collection file), or at 0. A 'ttcf' collection
  // at FaceOffset uses its first font. Table offsets are taken from the
  // start of Data, which the parser keeps. With OnlyTables set, stops after
  // the table directory. Returns false when no font was recognised (all
  // tables then stay empty).
  bool Load(std::string Data, uint32_t FaceOffset = 0);

  bool OnlyTables = false;

  // numGlyphs of maxp.
  int32_t GlyphCount() const { return FmaxpTable.numGlyphs; }
  // Whether the glyph data fails its checksum and glyphs start where no
  // glyph header is: the outlines are not to be trusted.
  bool GlyphsDamaged() const { return FGlyphsDamaged; }
  // Decodes glyph Index into Glyph (reusing its storage); an index outside
  // the glyphs, or a glyph without data, gives an empty glyph.
  void GetGlyphData(int32_t Index, TPDFTTglyfTable& Glyph) const;
  TPDFTTglyfTable GetGlyphData(int32_t Index) const;
  const TPDFTTheadTable& GetHeadTable() const { return FheadTable; }
  const TPDFTTmaxpTable& GetMaxpTable() const { return FmaxpTable; }
  const TPDFTTpostTable& GetPostTable() const { return FpostTable; }
  const TPDFTThheaTable& GetHheaTable() const { return FhheaTable; }
  const TPDFTTttcfTable& GetTtcfTable() const { return FttcfTable; }
  const TPDFTTOffsetTable& GetOffsetTable() const { return FOffsetTable; }
  const std::vector<TPDFTTDirectoryEntry>& TableDirectory() const { return FTableDirectory; }
  // The directory entry of a tag ("glyf"), first of that tag; null when absent.
  const TPDFTTDirectoryEntry* FindTable(std::string_view Tag) const;

  // unitsPerEm as the glyph scaling uses it: 2048 without head, 1000 when
  // the head value lies outside 16..16384.
  int32_t UnitsPerEm() const { return FUnitsPerEm; }

  // Index of the last cmap subtable with that platform and encoding, -1 when none.
  int32_t Findcmap(uint16_t PlatformID, uint16_t EncodingID) const;
  // Index of the last cmap subtable of platform 0, -1 when none.
  int32_t FindUnicodecmap() const;
  int32_t cmapCount() const { return static_cast<int32_t>(FEncodingRecords.size()); }
  // The subtable; outside the range an empty record of platform 0.
  const TPDFTTEncodingRecord& Getcmap(int32_t Index) const;

  // Number of glyph name entries (post names, one per glyph, possibly empty).
  int32_t PostCount() const { return static_cast<int32_t>(FGlyphNames.size()); }
  const std::string& PostName(int32_t Index) const;
  // Whether any glyph has a non-empty post name.
  bool HasPostNames() const { return FHasPostNames; }
  // Index of the last glyph whose post name equals CharName exactly; -1 when none.
  int32_t HasPostName(std::string_view CharName) const;

  // Advance width in 1/1000 em: 750 for a negative index or without widths,
  // the last width for an index at or beyond the count.
  int32_t GetWidth(int32_t Index) const;
  int32_t WidthCount() const { return static_cast<int32_t>(FWidths.size()); }
  // The left side bearing hmtx gives a glyph, in font units (from the long
  // metrics or the bearing list after them); empty when hmtx has none for it.
  std::optional<int16_t> LeftSideBearing(int32_t Index) const;

  // Offset of the 'CFF ' table in the data handed to Load; 0 when none.
  uint32_t GetCFFDataPosition() const;
  bool HasCFFTable() const { return GetCFFDataPosition() != 0; }

 private:
  class Reader;
  // Moves a table whose checksum fails at its listed offset to a place a few
  // bytes away where it matches (files that lost or gained a byte).
  void RealignShiftedTables(std::string_view Data);
  // Sets FGlyphsDamaged when a listed glyph start holds no glyph header.
  void CheckGlyphHeaders();
  void ReadDirectory(Reader& R);
  void ReadHead(std::string_view Data);
  void ReadMaxp(std::string_view Data);
  void ReadLoca(std::string_view Data);
  void ReadPost(std::string_view Data);
  void Readcmap(std::string_view Data);
  void ReadHhea(std::string_view Data);
  void ReadHmtx(std::string_view Data);
  std::string_view TableData(std::string_view Data, std::string_view Tag) const;

  TPDFTTttcfTable FttcfTable;
  TPDFTTOffsetTable FOffsetTable;
  std::vector<TPDFTTDirectoryEntry> FTableDirectory;
  TPDFTTmaxpTable FmaxpTable;
  TPDFTTheadTable FheadTable;
  bool FHasHead = false;
  int32_t FUnitsPerEm = 2048;
  std::string FData;
  std::vector<uint32_t> FGlyphOffsets;  // loca, numGlyphs + 1 entries (empty without loca)
  size_t FGlyfOffset = 0, FGlyfLength = 0;
  bool FGlyfChecksumFailed = false;  // the glyph data lost or gained bytes somewhere
  bool FGlyphsDamaged = false;
  TPDFTTpostTable FpostTable;
  std::vector<std::string> FGlyphNames;
  std::unordered_map<std::string, int32_t> FPostIndex;  // name -> last glyph with it
  bool FHasPostNames = false;
  std::vector<TPDFTTEncodingRecord> FEncodingRecords;
  TPDFTThheaTable FhheaTable;
  std::vector<uint16_t> FWidths;
  std::vector<int16_t> FLeftSideBearings;  // font units, one per glyph hmtx covers
};

}  // namespace pdf
