#include "pdf/fonts/truetype_parser.h"

#include <algorithm>
#include <cstring>

namespace pdf {

namespace {

// The standard Macintosh glyph order of post tables 1.0, 2.0 and 2.5.
constexpr int kMacGlyphCount = 258;
constexpr const char* kMacGlyphNames[kMacGlyphCount] = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period",
    "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
    "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I",
    "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
    "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "braceleft", "bar", "braceright", "asciitilde", "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde",
    "Odieresis", "Udieresis", "aacute", "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla",
    "eacute", "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde",
    "oacute", "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis",
    "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls", "registered",
    "copyright", "trademark", "acute", "dieresis", "notequal", "AE", "Oslash", "infinity", "plusminus",
    "lessequal", "greaterequal", "yen", "mu", "partialdiff", "summation", "product", "pi", "integral",
    "ordfeminine", "ordmasculine", "Omega", "ae", "oslash", "questiondown", "exclamdown", "logicalnot",
    "radical", "florin", "approxequal", "Delta", "guillemotleft", "guillemotright", "ellipsis",
    "nonbreakingspace", "Agrave", "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft",
    "quotedblright", "quoteleft", "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction",
    "currency", "guilsinglleft", "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered",
    "quotesinglbase", "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis",
    "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve",
    "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde", "macron", "breve", "dotaccent",
    "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "Lslash", "lslash", "Scaron", "scaron", "Zcaron",
    "zcaron", "brokenbar", "Eth", "eth", "Yacute", "yacute", "Thorn", "thorn", "minus", "multiply",
    "onesuperior", "twosuperior", "threesuperior", "onehalf", "onequarter", "threequarters", "franc",
    "Gbreve", "gbreve", "Idotaccent", "Scedilla", "scedilla", "Cacute", "cacute", "Ccaron", "ccaron",
    "dcroat",
};

constexpr uint32_t kTag_ttcf = 0x74746366;  // 'ttcf'
constexpr uint32_t kTag_true = 0x74727565;  // 'true'
constexpr uint32_t kTag_typ1 = 0x74797031;  // 'typ1'
constexpr uint32_t kTag_OTTO = 0x4F54544F;  // 'OTTO'

std::string TagText(uint32_t Tag) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[size_t(i)] = static_cast<char>((Tag >> (24 - 8 * i)) & 0xFF);
  return text;
}

double F2Dot14(uint16_t Value) { return static_cast<int16_t>(Value) / 16384.0; }

}  // namespace

// A big-endian reader over a byte range; reads past the end give zeros and
// leave the position at the end.
class TPDFTrueTypeParser::Reader {
 public:
  explicit Reader(std::string_view Data, size_t Pos = 0) : FData(Data), FPos(std::min(Pos, Data.size())) {}

  size_t Pos() const { return FPos; }
  size_t Size() const { return FData.size(); }
  size_t Remaining() const { return FData.size() - FPos; }
  bool AtEnd() const { return FPos >= FData.size(); }
  void Seek(size_t Pos) { FPos = std::min(Pos, FData.size()); }
  void Skip(size_t Count) { FPos = Count > Remaining() ? FData.size() : FPos + Count; }

  uint8_t U8() {
    if (FPos >= FData.size()) return 0;
    return static_cast<uint8_t>(FData[FPos++]);
  }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() {
    if (Remaining() < 2) {
      FPos = FData.size();
      return 0;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(FData.data() + FPos);
    FPos += 2;
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    if (Remaining() < 4) {
      FPos = FData.size();
      return 0;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(FData.data() + FPos);
    FPos += 4;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
  }
  double Fixed() { return static_cast<int32_t>(U32()) / 65536.0; }
  std::string_view Bytes(size_t Count) {
    Count = std::min(Count, Remaining());
    std::string_view out = FData.substr(FPos, Count);
    FPos += Count;
    return out;
  }

 private:
  std::string_view FData;
  size_t FPos;
};

// ---- cmap subtable index

int32_t TPDFTTEncodingRecord::GlyphOfCode(uint32_t Code) const {
  if (Code > 0xFFFF) return -1;
  auto it = std::lower_bound(FSorted.begin(), FSorted.end(), std::pair<uint16_t, uint16_t>(uint16_t(Code), 0),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
  if (it == FSorted.end() || it->first != Code) return -1;
  return it->second;
}

int32_t TPDFTTEncodingRecord::GlyphOfLowByte(uint8_t LowByte) const { return FByLowByte[LowByte]; }

void TPDFTTEncodingRecord::BuildIndex() {
  FByLowByte.fill(-1);
  FSorted.clear();
  FSorted.reserve(Codes.size());
  for (size_t i = 0; i < Codes.size(); ++i) {
    int32_t& low = FByLowByte[Codes[i] & 0xFF];
    if (low < 0) low = GlyfID[i];
    FSorted.emplace_back(Codes[i], GlyfID[i]);
  }
  // Stable: the first mapping of a code stays in front of later ones.
  std::stable_sort(FSorted.begin(), FSorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  FSorted.erase(std::unique(FSorted.begin(), FSorted.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                FSorted.end());
}

// ---- Loading

TPDFTrueTypeParser::TPDFTrueTypeParser() = default;

bool TPDFTrueTypeParser::Load(std::string Source, uint32_t FaceOffset) {
  const bool onlyTables = OnlyTables;
  *this = TPDFTrueTypeParser();
  OnlyTables = onlyTables;
  FData = std::move(Source);
  const std::string_view Data = FData;
  if (Data.empty() || FaceOffset >= Data.size()) return false;
  Reader r(Data, FaceOffset);
  uint32_t tag = r.U32();
  FOffsetTable.snftVersion = static_cast<int32_t>(tag) / 65536.0;
  if (tag == kTag_ttcf) {
    FttcfTable.tag = "ttcf";
    FttcfTable.version = r.Fixed();
    FttcfTable.numFonts = r.U32();
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(FttcfTable.numFonts, r.Remaining() / 4));
    FttcfTable.offsets.reserve(count);
    for (uint32_t i = 0; i < count; ++i) FttcfTable.offsets.push_back(r.U32());
    if (FttcfTable.version == 2.0) {
      FttcfTable.ulDsigTag = r.U32();
      FttcfTable.ulDsigLength = r.U32();
      FttcfTable.ulDsigOffset = r.U32();
    }
    if (FttcfTable.offsets.empty()) return false;
    r.Seek(FttcfTable.offsets[0]);
    tag = r.U32();
    FOffsetTable.snftVersion = static_cast<int32_t>(tag) / 65536.0;
  }
  if (tag != 0x00010000 && tag != kTag_true && tag != kTag_typ1 && tag != kTag_OTTO) return false;
  ReadDirectory(r);
  if (OnlyTables) return true;
  RealignShiftedTables(Data);
  ReadHead(Data);
  ReadMaxp(Data);
  ReadLoca(Data);
  if (const TPDFTTDirectoryEntry* glyf = FindTable("glyf"); glyf && glyf->offset < Data.size()) {
    FGlyfOffset = glyf->offset;
    FGlyfLength = std::min<size_t>(glyf->length, Data.size() - glyf->offset);
  }
  if (FGlyfChecksumFailed) CheckGlyphHeaders();
  ReadPost(Data);
  Readcmap(Data);
  ReadHhea(Data);
  ReadHmtx(Data);
  for (size_t i = 0; i < FGlyphNames.size(); ++i) {
    if (FGlyphNames[i].empty()) continue;
    FPostIndex[FGlyphNames[i]] = static_cast<int32_t>(i);
    FHasPostNames = true;
  }
  return true;
}

void TPDFTrueTypeParser::ReadDirectory(Reader& R) {
  FOffsetTable.numTables = R.U16();
  FOffsetTable.searchRange = R.U16();
  FOffsetTable.entrySelector = R.U16();
  FOffsetTable.rangeShift = R.U16();
  const size_t count = std::min<size_t>(FOffsetTable.numTables, R.Remaining() / 16);
  FTableDirectory.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    TPDFTTDirectoryEntry e;
    e.tag = R.U32();
    e.tagName = TagText(e.tag);
    e.checkSum = R.U32();
    e.offset = R.U32();
    e.length = R.U32();
    FTableDirectory.push_back(std::move(e));
  }
}

namespace {

// The sum of the big-endian 32-bit words of a table, zero-padded; the
// checkSumAdjustment of 'head' counts as 0.
uint32_t TableChecksum(std::string_view Table, bool Head) {
  uint32_t sum = 0;
  for (size_t i = 0; i < Table.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < Table.size() ? uint8_t(Table[i + k]) : 0u);
    if (Head && i == 8) word = 0;
    sum += word;
  }
  return sum;
}

}  // namespace

void TPDFTrueTypeParser::RealignShiftedTables(std::string_view Data) {
  constexpr uint32_t kMaxCheckedLength = 1u << 20;  // the large outline tables stay as listed
  constexpr int kShifts[] = {-1, 1, -2, 2, -3, 3, -4, 4};
  for (auto& e : FTableDirectory) {
    // A zero checksum is a writer that left it out, not a fact to test.
    if (e.checkSum == 0 || e.length == 0 || e.length > kMaxCheckedLength || e.offset > Data.size()) continue;
    const bool head = e.tagName == "head";
    auto sumAt = [&](int64_t at) { return TableChecksum(Data.substr(size_t(at), e.length), head); };
    if (e.offset + uint64_t(e.length) <= Data.size() && sumAt(e.offset) == e.checkSum) continue;
    if (e.tagName == "glyf") FGlyfChecksumFailed = true;
    for (const int d : kShifts) {
      const int64_t at = int64_t(e.offset) + d;
      if (at < 0 || uint64_t(at) + e.length > Data.size()) continue;
      if (sumAt(at) == e.checkSum) {
        e.offset = static_cast<uint32_t>(at);
        break;
      }
    }
  }
}

const TPDFTTDirectoryEntry* TPDFTrueTypeParser::FindTable(std::string_view Tag) const {
  for (const auto& e : FTableDirectory) {
    if (e.tagName == Tag) return &e;
  }
  return nullptr;
}

std::string_view TPDFTrueTypeParser::TableData(std::string_view Data, std::string_view Tag) const {
  const TPDFTTDirectoryEntry* e = FindTable(Tag);
  if (!e || e->offset >= Data.size()) return {};
  return Data.substr(e->offset, std::min<size_t>(e->length, Data.size() - e->offset));
}

void TPDFTrueTypeParser::ReadHead(std::string_view Data) {
  if (!FindTable("head")) return;
  FHasHead = true;
  Reader r(TableData(Data, "head"));
  FheadTable.version = r.Fixed();
  FheadTable.fontRevision = r.Fixed();
  r.Skip(8);  // checkSumAdjustment, magicNumber
  FheadTable.flags = r.U16();
  FheadTable.unitsPerEm = r.U16();
  r.U32();
  FheadTable.created = r.U32();
  r.U32();
  FheadTable.modified = r.U32();
  FheadTable.xMin = r.I16();
  FheadTable.yMin = r.I16();
  FheadTable.xMax = r.I16();
  FheadTable.yMax = r.I16();
  FheadTable.macStyle = r.U16();
  r.Skip(4);  // lowestRecPPEM, fontDirectionHint
  FheadTable.indexToLocFormat = r.I16();
  FheadTable.glyphDataFormat = r.I16();
  const uint16_t upem = FheadTable.unitsPerEm;
  FUnitsPerEm = upem >= 16 && upem <= 16384 ? upem : 1000;
}

void TPDFTrueTypeParser::ReadMaxp(std::string_view Data) {
  Reader r(TableData(Data, "maxp"));
  FmaxpTable.version = r.Fixed();
  FmaxpTable.numGlyphs = r.U16();
}

void TPDFTrueTypeParser::ReadLoca(std::string_view Data) {
  if (!FindTable("loca")) return;
  Reader r(TableData(Data, "loca"));
  const size_t count = size_t(FmaxpTable.numGlyphs) + 1;
  const uint32_t glyfLength = static_cast<uint32_t>(TableData(Data, "glyf").size());
  FGlyphOffsets.assign(count, 0);
  const int16_t format = FheadTable.indexToLocFormat;
  for (size_t i = 0; i < count; ++i) {
    uint32_t offset = 0;
    if (format == 0) {
      offset = uint32_t{r.U16()} * 2;
    } else if (format == 1 || format == 256) {
      offset = r.U32();
    } else {
      break;
    }
    // An offset beyond the glyph data counts as 0.
    FGlyphOffsets[i] = offset <= glyfLength ? offset : 0;
  }
}

void TPDFTrueTypeParser::CheckGlyphHeaders() {
  const std::string_view glyf = std::string_view(FData).substr(FGlyfOffset, FGlyfLength);
  auto word = [&glyf](size_t at) {
    return static_cast<int16_t>((uint8_t(glyf[at]) << 8) | uint8_t(glyf[at + 1]));
  };
  // A glyph header: the contour count of a simple or composite glyph and an
  // ordered box.
  auto plausible = [&](uint32_t at) {
    if (size_t(at) + 10 > glyf.size()) return false;
    const int16_t contours = word(at), xMin = word(at + 2), yMin = word(at + 4), xMax = word(at + 6),
                  yMax = word(at + 8);
    return contours >= -1 && xMin <= xMax && yMin <= yMax;
  };
  for (size_t i = 0; i + 1 < FGlyphOffsets.size(); ++i) {
    if (FGlyphOffsets[i + 1] > FGlyphOffsets[i] && !plausible(FGlyphOffsets[i])) {
      FGlyphsDamaged = true;
      return;
    }
  }
}

void TPDFTrueTypeParser::GetGlyphData(int32_t Index, TPDFTTglyfTable& Glyph) const {
  Glyph.numberOfContours = 0;
  Glyph.xMin = Glyph.yMin = Glyph.xMax = Glyph.yMax = 0;
  Glyph.endPtsOfContours.clear();
  Glyph.Points.clear();
  Glyph.Flags.clear();
  Glyph.Composites.clear();
  if (Index < 0 || Index >= GlyphCount() || size_t(Index) + 1 >= FGlyphOffsets.size()) return;
  const uint32_t a = FGlyphOffsets[size_t(Index)], b = FGlyphOffsets[size_t(Index) + 1];
  // Glyph i starts at loca[i]. Subsetting libraries store glyphs out of
  // order, so the next offset may lie before it; the glyph then reaches at
  // most to the end of the glyph data (its own counts end it).
  const uint32_t start = a;
  if (a == b || start >= FGlyfLength) return;
  const uint32_t length = b > a ? b - a : FGlyfLength - a;
  Reader r(std::string_view(FData).substr(FGlyfOffset + start, std::min<size_t>(length, FGlyfLength - start)));
  const int16_t contours = r.I16();
  const int16_t xMin = r.I16(), yMin = r.I16(), xMax = r.I16(), yMax = r.I16();
  if (r.AtEnd()) return;
  Glyph.xMin = xMin;
  Glyph.yMin = yMin;
  Glyph.xMax = xMax;
  Glyph.yMax = yMax;

  if (contours > 0) {
    Glyph.endPtsOfContours.resize(size_t(contours));
    for (int c = 0; c < contours; ++c) Glyph.endPtsOfContours[size_t(c)] = r.U16();
    const size_t pointCount = size_t(Glyph.endPtsOfContours.back()) + 1;
    r.Skip(r.U16());  // instructions
    Glyph.Flags.assign(pointCount, 0);
    uint8_t* flags = Glyph.Flags.data();
    for (size_t i = 0; i < pointCount && !r.AtEnd();) {
      const uint8_t flag = r.U8();
      flags[i++] = flag;
      if (flag & 8) {
        for (unsigned repeat = r.U8(); repeat > 0 && i < pointCount; --repeat) flags[i++] = flag;
      }
    }
    Glyph.Points.resize(pointCount);
    TPDFTTPoint* points = Glyph.Points.data();
    int32_t value = 0;
    for (size_t i = 0; i < pointCount; ++i) {
      const uint8_t flag = flags[i];
      if (flag & 2) {
        const int32_t delta = r.U8();
        value += (flag & 0x10) ? delta : -delta;
      } else if (!(flag & 0x10)) {
        value += r.I16();
      }
      points[i].X = value;
    }
    value = 0;
    for (size_t i = 0; i < pointCount; ++i) {
      const uint8_t flag = flags[i];
      if (flag & 4) {
        const int32_t delta = r.U8();
        value += (flag & 0x20) ? delta : -delta;
      } else if (!(flag & 0x20)) {
        value += r.I16();
      }
      points[i].Y = value;
    }
    Glyph.numberOfContours = contours;
    return;
  }

  if (contours < 0) {
    for (bool more = true; more && !r.AtEnd();) {
      TPDFTTComposite c;
      c.flags = r.U16();
      c.glyphIndex = r.U16();
      if (c.flags & 1) {
        c.argument1 = r.I16();
        c.argument2 = r.I16();
      } else {
        c.argument1 = r.I8();
        c.argument2 = r.I8();
      }
      if (c.flags & 8) {
        c.xscale = c.yscale = F2Dot14(r.U16());
      } else if (c.flags & 0x40) {
        c.xscale = F2Dot14(r.U16());
        c.yscale = F2Dot14(r.U16());
      } else if (c.flags & 0x80) {
        c.xscale = F2Dot14(r.U16());
        c.scale01 = F2Dot14(r.U16());
        c.scale10 = F2Dot14(r.U16());
        c.yscale = F2Dot14(r.U16());
      }
      Glyph.Composites.push_back(c);
      more = (c.flags & 0x20) != 0;
    }
  }
}

TPDFTTglyfTable TPDFTrueTypeParser::GetGlyphData(int32_t Index) const {
  TPDFTTglyfTable glyph;
  GetGlyphData(Index, glyph);
  return glyph;
}

void TPDFTrueTypeParser::ReadPost(std::string_view Data) {
  if (!FindTable("post")) return;
  Reader r(TableData(Data, "post"));
  const size_t numGlyphs = FmaxpTable.numGlyphs;
  FGlyphNames.assign(numGlyphs, std::string());
  const uint32_t version = r.U32();
  FpostTable.version = static_cast<int32_t>(version) / 65536.0;
  FpostTable.italicAngle = r.Fixed();
  FpostTable.underlinePosition = r.I16();
  FpostTable.underlineThickness = r.I16();
  FpostTable.isFixedPitch = r.U32();
  r.Skip(16);
  if (version == 0x00010000) {
    for (size_t i = 0; i < std::min<size_t>(numGlyphs, kMacGlyphCount); ++i) FGlyphNames[i] = kMacGlyphNames[i];
  } else if (version == 0x00020000) {
    const uint16_t count = r.U16();
    std::vector<uint16_t> indexes(count);
    int32_t highest = -1;
    for (size_t i = 0; i < count; ++i) {
      indexes[i] = r.U16();
      if (i < numGlyphs && indexes[i] >= kMacGlyphCount) highest = std::max<int32_t>(highest, indexes[i] - kMacGlyphCount);
    }
    std::vector<std::string_view> strings;
    for (int32_t s = 0; s <= highest && !r.AtEnd(); ++s) strings.push_back(r.Bytes(r.U8()));
    for (size_t i = 0; i < std::min<size_t>(count, numGlyphs); ++i) {
      const uint16_t index = indexes[i];
      if (index < kMacGlyphCount) {
        FGlyphNames[i] = kMacGlyphNames[index];
      } else if (size_t(index - kMacGlyphCount) < strings.size()) {
        FGlyphNames[i] = std::string(strings[index - kMacGlyphCount]);
      }
    }
  } else if (version == 0x00025000) {
    const size_t count = std::min<size_t>(r.U16(), numGlyphs);
    for (size_t i = 0; i < count; ++i) {
      const int32_t number = int32_t(i) + r.I8();
      if (number >= 1 && number < kMacGlyphCount) FGlyphNames[i] = kMacGlyphNames[number];
    }
  } else if (version == 0x00030000) {
    FGlyphNames.clear();
  }
}

void TPDFTrueTypeParser::Readcmap(std::string_view Data) {
  if (!FindTable("cmap")) return;
  FGlyphNames.resize(FmaxpTable.numGlyphs);
  const std::string_view table = TableData(Data, "cmap");
  Reader r(table);
  r.U16();  // version
  const uint16_t numTables = r.U16();
  const size_t count = std::min<size_t>(numTables, r.Remaining() / 8);
  FEncodingRecords.resize(count);
  for (auto& rec : FEncodingRecords) {
    rec.platformID = r.U16();
    rec.encodingID = r.U16();
    rec.offset = r.U32();
  }
  // Codes not yet mapped by the subtable being read: next[c] is the first
  // free code at or after c (with path halving), so each code is mapped at
  // most once however the segments overlap.
  std::vector<uint32_t> next;
  auto findFree = [&next](uint32_t c) {
    while (next[c] != c) {
      next[c] = next[next[c]];
      c = next[c];
    }
    return c;
  };
  // Maps each still free code of First..Last (at most 0xFFFF; codes beyond
  // the 16-bit range are not kept) through GlyphOf, skipping mapped codes.
  auto resetFree = [&next] {
    next.resize(0x10001);
    for (uint32_t c = 0; c <= 0x10000; ++c) next[c] = c;
  };
  auto addRange = [&](TPDFTTEncodingRecord& rec, uint32_t First, uint32_t Last, auto GlyphOf) {
    if (First > 0xFFFF || Last < First) return;
    Last = std::min<uint32_t>(Last, 0xFFFF);
    for (uint32_t code = findFree(First); code <= Last; code = findFree(code + 1)) {
      next[code] = code + 1;
      const uint32_t glyph = GlyphOf(code);
      rec.Codes.push_back(static_cast<uint16_t>(code));
      rec.GlyfID.push_back(static_cast<uint16_t>(glyph <= 0xFFFF ? glyph : 0));
    }
  };
  auto word = [&table](size_t at) -> uint16_t {
    if (at + 2 > table.size()) return 0;
    return static_cast<uint16_t>((uint8_t(table[at]) << 8) | uint8_t(table[at + 1]));
  };
  // Every subtable maps each code at most once; many records naming the
  // same large subtable stop adding mappings after a few million.
  constexpr size_t kMaxMappings = size_t(1) << 22;
  size_t mappings = 0;
  for (auto& rec : FEncodingRecords) {
    if (mappings >= kMaxMappings) {
      rec.BuildIndex();
      continue;
    }
    Reader s(table, rec.offset);
    rec.format = s.U16();
    if (rec.offset >= table.size()) rec.format = 0xFFFF;
    if (rec.format >= 8 && rec.format <= 13) {
      s.Skip(6);  // reserved, 32-bit length
      rec.language = static_cast<uint16_t>(s.U32());
    } else {
      s.U16();  // length
      rec.language = s.U16();
    }
    if (rec.format == 0) {
      for (uint32_t code = 0; code < 256; ++code) {
        rec.Codes.push_back(static_cast<uint16_t>(code));
        rec.GlyfID.push_back(s.U8());
      }
    } else if (rec.format == 2) {
      // High-byte mapping: the key of a first byte selects a subheader;
      // subheader 0 maps single-byte codes, the others two-byte codes.
      const size_t keysPos = s.Pos();
      const size_t headersPos = keysPos + 512;
      resetFree();
      for (uint32_t high = 0; high < 256; ++high) {
        const size_t header = word(keysPos + 2 * high) / 8;
        const size_t at = headersPos + 8 * header;
        if (at + 8 > table.size()) continue;
        const uint16_t firstCode = word(at), entryCount = word(at + 2);
        const uint16_t delta = word(at + 4);
        const uint16_t rangeOffset = word(at + 6);
        const size_t rangeAt = at + 6 + rangeOffset;  // idRangeOffset counts from its own place
        auto glyphOf = [&](uint32_t low) -> uint16_t {
          if (rangeOffset == 0) return 0;
          const uint16_t entry = word(rangeAt + 2 * (low - firstCode));
          return entry != 0 ? static_cast<uint16_t>(entry + delta) : 0;
        };
        const uint32_t last = std::min<uint32_t>(uint32_t(firstCode) + entryCount, 256) - 1;
        if (entryCount == 0 || firstCode > 255) continue;
        if (header == 0) {
          if (high >= firstCode && high <= last) addRange(rec, high, high, glyphOf);
        } else {
          addRange(rec, high << 8 | firstCode, high << 8 | last,
                   [&](uint32_t code) { return glyphOf(code & 0xFF); });
        }
      }
    } else if (rec.format == 4) {
      const uint16_t segCount = s.U16() / 2;
      s.Skip(6);
      const size_t endPos = s.Pos();
      const size_t startPos = endPos + size_t(segCount) * 2 + 2;
      const size_t deltaPos = startPos + size_t(segCount) * 2;
      const size_t rangePos = deltaPos + size_t(segCount) * 2;
      const size_t glyphPos = rangePos + size_t(segCount) * 2;
      const size_t glyphCount = glyphPos < table.size() ? (table.size() - glyphPos) / 2 : 0;
      resetFree();
      for (uint32_t seg = 0; seg < segCount; ++seg) {
        const uint16_t endCode = word(endPos + 2 * seg);
        if (endCode == 0xFFFF) continue;
        const uint16_t startCode = word(startPos + 2 * seg);
        const uint16_t delta = word(deltaPos + 2 * seg);
        const uint16_t rangeOffset = word(rangePos + 2 * seg);
        addRange(rec, startCode, endCode, [&](uint32_t code) -> uint16_t {
          if (rangeOffset == 0) return static_cast<uint16_t>(code + delta);
          const int64_t index = int64_t(rangeOffset / 2) + (int64_t(code) - startCode) - (int64_t(segCount) - seg);
          if (index < 0 || size_t(index) >= glyphCount) return 0;
          const uint16_t entry = word(glyphPos + 2 * size_t(index));
          return entry != 0 ? static_cast<uint16_t>(entry + delta) : 0;
        });
      }
    } else if (rec.format == 6 || rec.format == 10) {
      // Trimmed arrays: 16-bit or 32-bit first code and count, then glyphs.
      const uint32_t firstCode = rec.format == 6 ? s.U16() : s.U32();
      const uint32_t entryCount = rec.format == 6 ? s.U16() : s.U32();
      const size_t glyphsPos = s.Pos();
      const uint32_t count = static_cast<uint32_t>(std::min<size_t>(entryCount, s.Remaining() / 2));
      resetFree();
      if (count > 0) {
        // 16-bit first codes wrap around as the codes are Words.
        const uint32_t last = rec.format == 6 ? std::min<uint32_t>(firstCode + count - 1, 0xFFFF) : firstCode + count - 1;
        if (last >= firstCode) {
          addRange(rec, firstCode, last, [&](uint32_t code) { return word(glyphsPos + 2 * size_t(code - firstCode)); });
        }
        if (rec.format == 6 && firstCode + count - 1 > 0xFFFF) {
          addRange(rec, 0, firstCode + count - 1 - 0x10000,
                   [&](uint32_t code) { return word(glyphsPos + 2 * size_t(code + 0x10000 - firstCode)); });
        }
      }
    } else if (rec.format == 12 || rec.format == 13) {
      // Groups of (startCharCode, endCharCode, glyph): format 12 counts the
      // glyph up through the group, format 13 maps the whole group to it.
      const uint32_t numGroups = s.U32();
      const size_t groups = std::min<size_t>(numGroups, s.Remaining() / 12);
      resetFree();
      for (size_t g = 0; g < groups; ++g) {
        const uint32_t first = s.U32(), last = s.U32(), glyph = s.U32();
        if (rec.format == 12) {
          addRange(rec, first, last, [&](uint32_t code) { return glyph + (code - first); });
        } else {
          addRange(rec, first, last, [&](uint32_t) { return glyph; });
        }
      }
    }
    mappings += rec.Codes.size();
    rec.BuildIndex();
  }
}

void TPDFTrueTypeParser::ReadHhea(std::string_view Data) {
  Reader r(TableData(Data, "hhea"));
  if (r.U32() != 0x00010000) return;
  const int32_t upem = FUnitsPerEm;
  FhheaTable.Ascender = r.I16() * 1000 / upem;
  FhheaTable.Descender = r.I16() * 1000 / upem;
  FhheaTable.LineGap = r.I16() * 1000 / upem;
  FhheaTable.advanceWidthMax = r.U16() * 1000 / upem;
  FhheaTable.minLeftSideBearing = r.I16() * 1000 / upem;
  FhheaTable.minRightSideBearing = r.I16() * 1000 / upem;
  FhheaTable.xMaxExtent = r.I16() * 1000 / upem;
  FhheaTable.caretSlopeRise = r.I16();
  FhheaTable.caretSlopeRun = r.I16();
  FhheaTable.caretOffset = r.I16();
  r.Skip(10);  // four reserved words, metricDataFormat
  FhheaTable.numberOfHMetrics = r.I16();
}

void TPDFTrueTypeParser::ReadHmtx(std::string_view Data) {
  if (FhheaTable.numberOfHMetrics <= 0) return;
  Reader r(TableData(Data, "hmtx"));
  const size_t count = std::min<size_t>(size_t(FhheaTable.numberOfHMetrics), r.Remaining() / 4);
  FWidths.resize(count);
  FLeftSideBearings.resize(count);
  for (size_t i = 0; i < count; ++i) {
    FWidths[i] = static_cast<uint16_t>(uint32_t{r.U16()} * 1000 / uint32_t(FUnitsPerEm));
    FLeftSideBearings[i] = r.I16();
  }
  // The glyphs after the long metrics keep only their bearing.
  const size_t glyphs = std::max<size_t>(count, size_t(FmaxpTable.numGlyphs));
  while (FLeftSideBearings.size() < glyphs && r.Remaining() >= 2) FLeftSideBearings.push_back(r.I16());
}

std::optional<int16_t> TPDFTrueTypeParser::LeftSideBearing(int32_t Index) const {
  if (Index < 0 || size_t(Index) >= FLeftSideBearings.size()) return std::nullopt;
  return FLeftSideBearings[size_t(Index)];
}

// ---- Lookups

int32_t TPDFTrueTypeParser::Findcmap(uint16_t PlatformID, uint16_t EncodingID) const {
  for (int32_t i = cmapCount() - 1; i >= 0; --i) {
    const auto& rec = FEncodingRecords[size_t(i)];
    if (rec.platformID == PlatformID && rec.encodingID == EncodingID) return i;
  }
  return -1;
}

int32_t TPDFTrueTypeParser::FindUnicodecmap() const {
  for (int32_t i = cmapCount() - 1; i >= 0; --i) {
    if (FEncodingRecords[size_t(i)].platformID == 0) return i;
  }
  return -1;
}

const TPDFTTEncodingRecord& TPDFTrueTypeParser::Getcmap(int32_t Index) const {
  static const TPDFTTEncodingRecord empty = [] {
    TPDFTTEncodingRecord r;
    r.BuildIndex();
    return r;
  }();
  if (Index < 0 || Index >= cmapCount()) return empty;
  return FEncodingRecords[size_t(Index)];
}

const std::string& TPDFTrueTypeParser::PostName(int32_t Index) const {
  static const std::string empty;
  if (Index < 0 || Index >= PostCount()) return empty;
  return FGlyphNames[size_t(Index)];
}

int32_t TPDFTrueTypeParser::HasPostName(std::string_view CharName) const {
  auto found = FPostIndex.find(std::string(CharName));
  return found == FPostIndex.end() ? -1 : found->second;
}

int32_t TPDFTrueTypeParser::GetWidth(int32_t Index) const {
  if (Index < 0 || FWidths.empty()) return 750;
  if (size_t(Index) >= FWidths.size()) return FWidths.back();
  return FWidths[size_t(Index)];
}

uint32_t TPDFTrueTypeParser::GetCFFDataPosition() const {
  const TPDFTTDirectoryEntry* e = FindTable("CFF ");
  return e ? e->offset : 0;
}

}  // namespace pdf
