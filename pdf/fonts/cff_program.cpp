/*
 * Loads a CFF font program into a TCharstringFont. The header's size locates four INDEXes in a row
 * (Name, Top DICT, String and Global Subrs), and each Top DICT is turned into a PDF dictionary
 * through CFFDictToText and the store's decoder. From each Top DICT the reader takes the
 * CharStrings INDEX, the charset, the encoding, the FontMatrix and, for CID-keyed fonts, the
 * FDSelect and the Font DICTs of the FDArray. Local subroutines are not read at load time: Read
 * records what they need in Info.LocalSubrs, and a later ReadLocalSubrs call with the same data
 * fills Font.Subrs and Font.FDSubrs. Offsets read from the data are compared with its size before
 * they are followed.
 */
#include "pdf/fonts/cff_program.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "pdf/core/objects/pdf_objects.h"
#include "pdf/fonts/cff_dict.h"
#include "pdf/fonts/cff_index.h"
#include "pdf/fonts/cff_standard_strings.h"
#include "pdf/fonts/charstring_font.h"

namespace pdf {

namespace {

// Holds the program bytes, the store that decodes the dictionary texts, and the String INDEX,
// which Read opens before any Top DICT is parsed.
class TCFFReader {
 public:
  TCFFReader(std::string_view Data, TPDFStructure& Store) : FData(Data), FStore(Store) {}

  bool Read(bool ForceCIDFont, TCharstringFont& Font, TCFFFontInfo& Info);
  void ReadLocalSubrs(const TCFFLocalSubrs& Subrs, TCharstringFont& Font);

 private:
  // A new reader has an empty FStrings until Read sets it.
  std::string_view String(int SID) const;
  TPDFDictionary* ParseDict(std::string_view Dict, TCFFDictKind Kind);
  // An offset from the program start, or -1 when it lies outside the data.
  int64_t Offset(TPDFDictionary* Dict, std::string_view Key) const;
  bool Byte(size_t Pos, uint32_t& Value) const;
  bool Card16(size_t Pos, uint32_t& Value) const;
  bool FontMatrix(TPDFDictionary* Dict, TCFFFontInfo& Info);
  // The local Subrs of the Private DICT named by Dict's Private entry.
  TCharstringList PrivateSubrs(TPDFDictionary* Dict);
  // The SID or CID of every glyph the charset covers (glyph 0 has 0).
  std::vector<int32_t> Charset(TPDFDictionary* Top, size_t Glyphs, int64_t& Predefined);
  // The encoding; glyph k is named by the string of GlyphSIDs[k].
  void Encoding(TPDFDictionary* Top, std::span<const int32_t> GlyphSIDs, TCFFFontInfo& Info);
  std::vector<uint8_t> FDSelect(TPDFDictionary* Top, size_t Glyphs);

  std::string_view FData;
  TPDFStructure& FStore;
  TCFFIndexView FStrings;
};

std::string_view TCFFReader::String(int SID) const { return CFFString(SID, FStrings); }

TPDFDictionary* TCFFReader::ParseDict(std::string_view Dict, TCFFDictKind Kind) {
  const std::string text = CFFDictToText(Dict, Kind, [this](int SID) { return String(SID); });
  return PDFObjAs<TPDFDictionary>(FStore.Decode(text));
}

int64_t TCFFReader::Offset(TPDFDictionary* Dict, std::string_view Key) const {
  const auto* number = PDFObjAs<TPDFNumeric>(Dict->FindValueByKeyName(Key));
  if (number == nullptr) return -1;
  const double value = number->AsDouble();
  // Example: with 1000 bytes of data, 999 gives 999, while 1000 and -5 give -1; a fraction is cut
  // toward zero.
  return value >= 0 && value < static_cast<double>(FData.size()) ? static_cast<int64_t>(value) : -1;
}

bool TCFFReader::Byte(size_t Pos, uint32_t& Value) const {
  if (Pos >= FData.size()) return false;
  Value = static_cast<uint8_t>(FData[Pos]);
  return true;
}

bool TCFFReader::Card16(size_t Pos, uint32_t& Value) const {
  // Written so that Pos + 2 is never computed and cannot overflow.
  if (Pos > FData.size() || FData.size() - Pos < 2) return false;
  Value = (uint32_t{static_cast<uint8_t>(FData[Pos])} << 8) | static_cast<uint8_t>(FData[Pos + 1]);
  return true;
}

bool TCFFReader::FontMatrix(TPDFDictionary* Dict, TCFFFontInfo& Info) {
  const auto* matrix = PDFObjAs<TPDFArray>(Dict->FindValueByKeyName("FontMatrix"));
  // At least six numeric items are needed, and extra items are ignored; on failure Info keeps
  // whatever matrix it held.
  if (matrix == nullptr || matrix->Count() < 6 || !matrix->AllItemsNumeric()) return false;
  for (int k = 0; k < 6; ++k) Info.FontMatrix[static_cast<size_t>(k)] = PDFObjAs<TPDFNumeric>(matrix->GetItem(k))->AsDouble();
  Info.HasFontMatrix = true;
  return true;
}

TCharstringList TCFFReader::PrivateSubrs(TPDFDictionary* Dict) {
  const auto* priv = PDFObjAs<TPDFArray>(Dict->FindValueByKeyName("Private"));
  // After CFFDictToText, Private is the array [offset size].
  if (priv == nullptr || priv->Count() < 2) return {};
  const auto* offsetNumber = PDFObjAs<TPDFNumeric>(priv->GetItem(0));
  const auto* sizeNumber = PDFObjAs<TPDFNumeric>(priv->GetItem(1));
  if (offsetNumber == nullptr || sizeNumber == nullptr) return {};
  const double offset = offsetNumber->AsDouble();
  const double size = sizeNumber->AsDouble();
  if (!(offset >= 0 && offset < static_cast<double>(FData.size()) && size >= 0)) return {};
  const size_t start = static_cast<size_t>(offset);
  // The size is capped at 1e15 before the cast and then at the bytes left, so a huge size still
  // gives a slice inside the data.
  const size_t length = std::min(static_cast<size_t>(std::min(size, 1e15)), FData.size() - start);
  TPDFDictionary* dict = ParseDict(FData.substr(start, length), TCFFDictKind::dkPrivate);
  if (dict == nullptr) return {};
  const auto* subrs = PDFObjAs<TPDFNumeric>(dict->FindValueByKeyName("Subrs"));
  if (subrs == nullptr) return {};
  // Subrs counts from the Private DICT's start. Example: with Private at 5678 and Subrs 52, the
  // INDEX is opened at 5730.
  const double at = offset + subrs->AsDouble();
  if (!(at >= 0 && at < static_cast<double>(FData.size()))) return {};
  TCFFIndexView subrIndex;
  // A failed Open leaves an empty view, which gives an empty list.
  subrIndex.Open(FData, static_cast<size_t>(at));
  return TCharstringList(subrIndex);
}

std::vector<int32_t> TCFFReader::Charset(TPDFDictionary* Top, size_t Glyphs, int64_t& Predefined) {
  std::vector<int32_t> values;
  const auto* charset = PDFObjAs<TPDFNumeric>(Top->FindValueByKeyName("charset"));
  const double value = charset != nullptr ? charset->AsDouble() : 0;
  // Values 0, 1 and 2 name predefined charsets instead of giving an offset, and glyph k simply
  // gets k. Predefined becomes 1 for 1 and 2, and 0 for 0.
  if (value < 3) {
    Predefined = value >= 1 ? 1 : 0;
    values.resize(Glyphs);
    for (size_t k = 0; k < Glyphs; ++k) values[k] = static_cast<int32_t>(k);
    return values;
  }
  // -1 marks a charset read from the data.
  Predefined = -1;
  const int64_t start = Offset(Top, "charset");
  if (start < 0 || Glyphs == 0) return values;
  values.reserve(Glyphs);
  // Glyph 0 is .notdef, which the charset does not store, so it gets 0.
  values.push_back(0);
  uint32_t format = 0;
  size_t pos = static_cast<size_t>(start);
  if (!Byte(pos++, format)) return values;
  if (format == 0) {
    // As many SIDs as the glyphs need and the data hold.
    const size_t held = pos <= FData.size() ? (FData.size() - pos) / 2 : 0;
    const size_t n = std::min(Glyphs - 1, held);
    const auto* p = reinterpret_cast<const uint8_t*>(FData.data() + pos);
    values.resize(1 + n);
    // SIDs are big-endian 16 bits. When the data run short, fewer values than glyphs come back.
    for (size_t k = 0; k < n; ++k) values[1 + k] = (int32_t{p[2 * k]} << 8) | p[2 * k + 1];
  } else if (format == 1 || format == 2) {
    while (values.size() < Glyphs) {
      uint32_t first = 0, left = 0;
      if (!Card16(pos, first)) break;
      // Format 1 stores the count of further glyphs in one byte, format 2 in two bytes. Example:
      // first 100 with left 2 gives 100, 101 and 102.
      if (format == 1 ? !Byte(pos + 2, left) : !Card16(pos + 2, left)) break;
      pos += format == 1 ? 3 : 4;
      // The range first .. first + left, cut at the glyph count.
      const size_t at = values.size();
      const size_t n = std::min<size_t>(size_t{left} + 1, Glyphs - at);
      values.resize(at + n);
      for (size_t k = 0; k < n; ++k) values[at + k] = static_cast<int32_t>(first + static_cast<uint32_t>(k));
    }
  }
  return values;
}

// The names of the Standard Encoding as CFF programs give them, made once.
const TPDFCharsetNames& StandardEncodingNames() {
  // Built on the first call only; C++ makes this initialisation happen once even across threads.
  static const TPDFCharsetNames names = [] {
    TPDFCharsetNames n;
    GetEncodingGlyphNames(TPDFEncodingVector::peStandard, n);
    return n;
  }();
  return names;
}

void TCFFReader::Encoding(TPDFDictionary* Top, std::span<const int32_t> GlyphSIDs, TCFFFontInfo& Info) {
  const auto* encoding = PDFObjAs<TPDFNumeric>(Top->FindValueByKeyName("Encoding"));
  const double value = encoding != nullptr ? encoding->AsDouble() : 0;
  if (Info.Encoding == nullptr) return;
  // Value 0 is the Standard encoding, 1 leaves Info.Encoding untouched, and 2 or more is an offset
  // into the data.
  if (value < 1) {
    *Info.Encoding = StandardEncodingNames();
    return;
  }
  if (value < 2) return;
  // Codes the encoding does not reach stay .notdef.
  Info.Encoding->fill(".notdef");
  const int64_t start = Offset(Top, "Encoding");
  if (start < 0) return;
  size_t pos = static_cast<size_t>(start);
  uint32_t format = 0, count = 0;
  if (!Byte(pos, format) || !Byte(pos + 1, count)) return;
  pos += 2;
  // Codes of 256 or more and glyphs beyond the span are dropped; glyph k gets the string of its
  // SID.
  const auto assign = [&](uint32_t Code, size_t Glyph) {
    if (Code < 256 && Glyph < GlyphSIDs.size()) (*Info.Encoding)[Code] = String(GlyphSIDs[Glyph]);
  };
  // Codes are assigned from glyph 1 on, because .notdef is never encoded.
  size_t glyph = 1;
  // The high bit of the format flags supplements, and the low seven bits choose the layout.
  if ((format & 0x7F) == 0) {
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t code = 0;
      if (!Byte(pos + k, code)) break;
      assign(code, glyph++);
    }
    // pos moves past the whole code array even when reading stopped short, so the supplement count
    // is looked for where the format puts it.
    pos += count;
  } else if ((format & 0x7F) == 1) {
    for (uint32_t r = 0; r < count; ++r) {
      uint32_t first = 0, left = 0;
      if (!Byte(pos + 2 * r, first) || !Byte(pos + 2 * r + 1, left)) break;
      // Example: a range with first 65 and left 2 gives codes 65, 66 and 67 to the next three
      // glyphs.
      for (uint32_t k = 0; k <= left; ++k) assign(first + k, glyph++);
    }
    pos += 2 * size_t(count);
  } else {
    return;
  }
  // Supplements give further codes to glyphs already encoded, by the glyph's
  // SID (TeX fonts place their ligatures this way, "ff" at 0xAE and at 0x0B).
  uint32_t supplements = 0;
  if ((format & 0x80) == 0 || !Byte(pos, supplements)) return;
  for (uint32_t k = 0; k < supplements; ++k) {
    uint32_t code = 0, sid = 0;
    // Each supplement takes 3 bytes: a code, then a 16-bit SID.
    if (!Byte(pos + 1 + 3 * k, code) || !Card16(pos + 2 + 3 * k, sid)) break;
    // A supplement is applied only when its SID belongs to a glyph of this charset.
    if (std::find(GlyphSIDs.begin(), GlyphSIDs.end(), int32_t(sid)) != GlyphSIDs.end())
      (*Info.Encoding)[code] = String(int32_t(sid));
  }
}

std::vector<uint8_t> TCFFReader::FDSelect(TPDFDictionary* Top, size_t Glyphs) {
  // Glyphs the data do not cover keep Font DICT 0.
  std::vector<uint8_t> select(Glyphs, 0);
  const int64_t start = Offset(Top, "FDSelect");
  if (start < 0) return select;
  size_t pos = static_cast<size_t>(start);
  uint32_t format = 0;
  if (!Byte(pos++, format)) return select;
  // Format 0 holds one Font DICT byte per glyph.
  if (format == 0) {
    for (size_t g = 0; g < Glyphs; ++g) {
      uint32_t fd = 0;
      if (!Byte(pos + g, fd)) break;
      select[g] = static_cast<uint8_t>(fd);
    }
  } else if (format == 3) {
    // Format 3 gives the range count and the first glyph, then per range a Font DICT byte and the
    // next range's first glyph, so each range runs up to the next first. Example: first 0 with
    // ranges (0, 10) and (1, 20) gives glyphs 0-9 FD 0 and 10-19 FD 1.
    uint32_t ranges = 0, first = 0;
    if (!Card16(pos, ranges) || !Card16(pos + 2, first)) return select;
    pos += 4;
    for (uint32_t r = 0; r < ranges; ++r) {
      uint32_t fd = 0, next = 0;
      if (!Byte(pos, fd) || !Card16(pos + 1, next)) break;
      pos += 3;
      for (uint32_t g = first; g < next && g < Glyphs; ++g) select[g] = static_cast<uint8_t>(fd);
      first = next;
    }
  }
  return select;
}

bool TCFFReader::Read(bool ForceCIDFont, TCharstringFont& Font, TCFFFontInfo& Info) {
  if (FData.size() < 4) return false;
  // Byte 2 of the header gives its size; values under 4 are raised to 4.
  const size_t headerSize = static_cast<uint8_t>(FData[2]);
  size_t pos = headerSize > 4 ? headerSize : 4;
  TCFFIndexView names, tops, strings, globals;
  // Each INDEX opens at the previous one's End. A failed Open ends at the data's end, so every
  // INDEX after it opens empty.
  names.Open(FData, pos);
  tops.Open(FData, names.End());
  strings.Open(FData, tops.End());
  globals.Open(FData, strings.End());
  // Set before any Top DICT is parsed, because SID entries are resolved while parsing.
  FStrings = strings;
  Font.GlobalSubrs = TCharstringList(globals);
  Font.CharStringType = 2;
  bool found = false;
  // Every Top DICT is processed. A later one with glyphs replaces the glyph data, and each one
  // replaces LocalSubrs and the FDSelect.
  for (size_t t = 0; t < tops.Count(); ++t) {
    TPDFDictionary* top = ParseDict(tops.Object(t), TCFFDictKind::dkTop);
    if (top == nullptr) continue;
    // ROS marks a CID-keyed font; ForceCIDFont makes any font CID-keyed.
    Info.IsCIDFont = top->FindValueByKeyName("ROS") != nullptr || ForceCIDFont;
    const bool topMatrix = FontMatrix(top, Info);
    const int64_t charStrings = Offset(top, "CharStrings");
    TCFFIndexView glyphs;
    if (charStrings >= 0) glyphs.Open(FData, static_cast<size_t>(charStrings));
    if (glyphs.Count() > 0) {
      found = true;
      const size_t count = glyphs.Count();
      int64_t predefined = -1;
      std::vector<int32_t> values = Charset(top, count, predefined);
      // The charset may give fewer values than there are glyphs; listed keeps the count that came
      // back.
      const size_t listed = values.size();
      Font.IsCIDKeyed = Info.IsCIDFont;
      Font.Names.clear();
      Font.CIDs.clear();
      Font.CharStrings.clear();
      // Read before the Expert shift below, so the span still has glyph 0 at index 0. A CID font
      // gets an empty span, so no code is named from the charset.
      Encoding(top, Info.IsCIDFont ? std::span<const int32_t>() : std::span<const int32_t>(values), Info);
      // The Expert charsets leave .notdef out: glyph k is listed at k - 1.
      if (predefined == 1 && !values.empty()) values.erase(values.begin());
      if (Info.IsCIDFont) {
        Font.UseGlyphStringIDs({}, strings);
        Font.CIDs = std::move(values);
      } else {
        // Named through the String INDEX when a name is first asked for.
        Font.UseGlyphStringIDs(std::move(values), strings);
      }
      // With an Expert charset, glyph objects from 1 up to listed - 1 are handed over as a list to
      // match the shifted values; otherwise the INDEX is used with the listed count.
      if (predefined == 1) {
        std::vector<std::string_view> list;
        list.reserve(listed);
        for (size_t g = 1; g < listed; ++g) list.push_back(glyphs.Object(g));
        Font.UseCharStringList(std::move(list));
      } else {
        Font.UseCharStringIndex(glyphs, static_cast<int>(listed), predefined == 0);
      }
      Font.InvalidateIndex();
    }
    // The local subroutines of this Top DICT (a later one replaces them)
    // are read when a glyph is first interpreted.
    TCFFLocalSubrs& subrs = Info.LocalSubrs;
    // Reset so that nothing from an earlier Top DICT carries over; Font.Subrs and FDSubrs stay
    // empty until ReadLocalSubrs runs.
    subrs = TCFFLocalSubrs();
    subrs.Pending = true;
    subrs.Top = top;
    subrs.CIDKeyed = Info.IsCIDFont;
    Font.Subrs = TCharstringList();
    Font.FDSubrs.clear();
    if (Info.IsCIDFont) {
      // One Font DICT index for each glyph of the font.
      Font.FDSelect = FDSelect(top, static_cast<size_t>(Font.GlyphCount()));
      const int64_t fdArray = Offset(top, "FDArray");
      TCFFIndexView fontDicts;
      if (fdArray >= 0) fontDicts.Open(FData, static_cast<size_t>(fdArray));
      subrs.FontDicts.reserve(fontDicts.Count());
      for (size_t k = 0; k < fontDicts.Count(); ++k) {
        TPDFDictionary* fd = ParseDict(fontDicts.Object(k), TCFFDictKind::dkTop);
        // A Font DICT's FontMatrix is used only when the Top DICT has none, and a later Font
        // DICT's matrix replaces an earlier one's.
        if (fd != nullptr && !topMatrix) FontMatrix(fd, Info);
        subrs.FontDicts.push_back(fd);
      }
    } else {
      Font.FDSelect.clear();
    }
  }
  return found;
}

void TCFFReader::ReadLocalSubrs(const TCFFLocalSubrs& Subrs, TCharstringFont& Font) {
  // Does nothing unless Read left a pending Top DICT.
  if (!Subrs.Pending || Subrs.Top == nullptr) return;
  Font.FDSubrs.clear();
  if (Subrs.CIDKeyed) {
    Font.FDSubrs.reserve(Subrs.FontDicts.size());
    // A null Font DICT keeps its slot with an empty list, so the list positions still match the
    // Font DICT indexes.
    for (TPDFDictionary* fd : Subrs.FontDicts) Font.FDSubrs.push_back(fd != nullptr ? PrivateSubrs(fd) : TCharstringList());
  }
  // The Top DICT's own Private Subrs are read for both CID-keyed and name-keyed fonts.
  Font.Subrs = PrivateSubrs(Subrs.Top);
}

}  // namespace

// Finds the CFF table of an OpenType font. The table count is the 16-bit value at byte 4, and
// 16-byte records start at byte 12, each with a 4-byte tag and the table offset at byte 8. Gives
// -1 when no record is tagged "CFF " or when its offset is 0 or past the data.
int64_t FindOpenTypeCFFTable(std::string_view Data) {
  const auto card = [&](size_t Pos, size_t Size) -> int64_t {
    if (Pos > Data.size() || Data.size() - Pos < Size) return -1;
    int64_t value = 0;
    for (size_t k = 0; k < Size; ++k) value = (value << 8) | static_cast<uint8_t>(Data[Pos + k]);
    return value;
  };
  const int64_t tables = card(4, 2);
  for (int64_t t = 0; t < tables; ++t) {
    const size_t record = 12 + static_cast<size_t>(t) * 16;
    // A record that does not fit the data ends the search.
    if (card(record, 4) < 0) break;
    if (Data.substr(record, 4) != "CFF ") continue;
    const int64_t offset = card(record + 8, 4);
    return offset > 0 && offset < static_cast<int64_t>(Data.size()) ? offset : -1;
  }
  return -1;
}

bool ReadCFFProgram(std::string_view Data, bool ForceCIDFont, TPDFStructure& Store, TCharstringFont& Font,
                    TCFFFontInfo& Info) {
  return TCFFReader(Data, Store).Read(ForceCIDFont, Font, Info);
}

// Subrs holds dictionaries parsed from Data by ReadCFFProgram, and the offsets in them are read
// against Data again, so the same program bytes must be passed here.
void ReadCFFLocalSubrs(std::string_view Data, TPDFStructure& Store, const TCFFLocalSubrs& Subrs, TCharstringFont& Font) {
  TCFFReader(Data, Store).ReadLocalSubrs(Subrs, Font);
}

}  // namespace pdf
