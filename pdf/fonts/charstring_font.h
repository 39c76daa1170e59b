#pragma once
// The glyph programs of a PostScript-outline font as the charstring
// interpreters read them: the charstrings by glyph, the subroutines and, for
// CID-keyed CFF fonts, the font DICT of each glyph with its own subroutines.
//
// Every byte range is a view into buffers that the owner of the font (the
// Type 1 decoder) keeps unchanged for as long as the font lives.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/cff_index.h"

namespace pdf {

// A list of subroutines: listed one by one, or the objects of a CFF INDEX
// read on demand.
class TCharstringList {
 public:
  TCharstringList() = default;
  TCharstringList(std::vector<std::string_view> Items) : FItems(std::move(Items)) {}  // NOLINT: a list is its items
  explicit TCharstringList(const TCFFIndexView& Index) : FIndex(Index), FIndexed(true) {}

  size_t size() const { return FIndexed ? FIndex.Count() : FItems.size(); }
  bool empty() const { return size() == 0; }
  // The item at Index; empty outside the list.
  std::string_view operator[](size_t Index) const {
    if (FIndexed) return FIndex.Object(Index);
    return Index < FItems.size() ? FItems[Index] : std::string_view();
  }
  void push_back(std::string_view Item) { FItems.push_back(Item); }

 private:
  std::vector<std::string_view> FItems;
  TCFFIndexView FIndex;
  bool FIndexed = false;
};

class TCharstringFont {
 public:
  // 1: Type 1 charstrings (encrypted, key 4330, LenIV leading bytes);
  // 2: Type 2 charstrings (plain).
  int CharStringType = 1;
  // Type 1: plain bytes dropped from the front of each decrypted charstring
  // and subr; -1 means the charstrings are not encrypted.
  int LenIV = 4;

  // Names a glyph by its name in a font keyed by names, or by "CID:" and its
  // CID in a CID-keyed font (then Names stays empty and CIDs holds the CIDs).
  // A CFF font keyed by names may give its names as string IDs instead (see
  // UseGlyphStringIDs); Names then stays empty.
  bool IsCIDKeyed = false;
  std::vector<std::string_view> Names;
  std::vector<int32_t> CIDs;
  // The charstrings: listed one by one (Type 1), or the glyphs of a CFF
  // CharStrings INDEX read on demand (see UseCharStringIndex).
  std::vector<std::string_view> CharStrings;

  // Type 1: the subr of each number (an empty view where none was stored);
  // Type 2: the local Subrs INDEX in order.
  TCharstringList Subrs;
  TCharstringList GlobalSubrs;
  // CID-keyed CFF: the local subroutines of each font DICT and the font
  // DICT of each glyph (one entry per glyph, 0 where FDSelect gives none).
  std::vector<TCharstringList> FDSubrs;
  std::vector<uint8_t> FDSelect;

  int GlyphCount() const { return FIndexGlyphs >= 0 ? FIndexGlyphs : static_cast<int>(CharStrings.size()); }
  // The charstring of the glyph at Index; empty outside the list.
  std::string_view CharString(int Index) const {
    if (Index < 0 || Index >= GlyphCount()) return {};
    if (FIndexGlyphs < 0) return CharStrings[static_cast<size_t>(Index)];
    if (Index == 0 && FFirstGlyphEmpty) return {};
    return FIndex.Object(static_cast<size_t>(Index));
  }
  // The charstrings listed one by one.
  void UseCharStringList(std::vector<std::string_view> List) {
    CharStrings = std::move(List);
    FIndexGlyphs = -1;
  }
  // Glyphs 0 to Glyphs - 1 are the objects of Index (the first one listed
  // without its charstring when FirstGlyphEmpty).
  void UseCharStringIndex(const TCFFIndexView& Index, int Glyphs, bool FirstGlyphEmpty) {
    CharStrings.clear();
    FIndex = Index;
    FIndexGlyphs = Glyphs;
    FFirstGlyphEmpty = FirstGlyphEmpty;
  }

  // Glyph k is named by the CFF string of SIDs[k] (a standard string, or an
  // object of Strings, a view into data the owner keeps), looked up when a
  // name is asked for; replaces Names.
  void UseGlyphStringIDs(std::vector<int32_t> SIDs, const TCFFIndexView& Strings) {
    Names.clear();
    FNameSIDs = std::move(SIDs);
    FStrings = Strings;
    FIndexBuilt = false;
  }

  // The name of the glyph at Index: its name, or "CID:" + CID; empty outside
  // the list.
  std::string GlyphName(int Index) const;

  // The position of a glyph: the glyph of that exact name; else, for a name
  // "GID:" + digits, the glyph named "CID:" + the same digits, else the
  // number itself as a position. -1 when none of these is a glyph.
  int FindGlyph(std::string_view Name) const;

  // The font DICT of the glyph at Index; -1 when FDSelect does not cover it
  // (always for fonts that are not CID-keyed).
  int FontDictOf(int Index) const;

  // Forgets the name index (call after changing Names or CIDs).
  void InvalidateIndex() { FIndexBuilt = false; }

 private:
  int FindExact(std::string_view Name) const;
  void BuildIndex() const;
  // The number of glyphs with a name, and the name of one of them.
  size_t NameCount() const { return FNameSIDs.empty() ? Names.size() : FNameSIDs.size(); }
  std::string_view NameAt(size_t Index) const;

  TCFFIndexView FIndex;
  int FIndexGlyphs = -1;
  bool FFirstGlyphEmpty = false;
  std::vector<int32_t> FNameSIDs;
  TCFFIndexView FStrings;
  mutable bool FIndexBuilt = false;
  mutable std::unordered_map<std::string_view, int> FNameIndex;
  mutable std::unordered_map<int32_t, int> FCIDIndex;
};

}  // namespace pdf
