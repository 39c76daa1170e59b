#include "pdf/fonts/truetype_rasterizer.h"

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/core/text/pdf_encoding_data.h"
#include "pdf/fonts/zapf_dingbats.h"

namespace pdf {

namespace {

// Path commands one glyph conversion may emit, and glyphs it may visit,
// whatever a hostile font's composites multiply to.
constexpr int kGlyphWorkBudget = 1 << 18;
constexpr int kGlyphVisitBudget = 1 << 14;

// The hexadecimal value of Text, or -1 when it is empty or not hexadecimal.
int64_t HexValue(std::string_view Text) {
  if (Text.empty() || Text.size() > 8) return -1;
  int64_t value = 0;
  for (char c : Text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return -1;
    value = value * 16 + digit;
  }
  return value;
}

TPDFDoublePoint Mid(const TPDFDoublePoint& A, const TPDFDoublePoint& B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }

}  // namespace

std::shared_ptr<const TPDFTrueTypeParser> ReadInstalledFont(const std::string& File, int Index, std::string* Error) {
  sysfont::FontLocation location;
  location.file = File;
  location.index = Index;
  auto data = sysfont::ReadFontFile(location, TPDFTrueTypeRasterizer2::kMaxInstalledFontSize);
  if (!data) {
    if (Error) *Error = "cannot read " + File;
    return nullptr;
  }
  auto parser = std::make_shared<TPDFTrueTypeParser>();
  if (!parser->Load(std::move(data->bytes), static_cast<uint32_t>(data->face_offset))) {
    if (Error) *Error = File + " is not a TrueType font";
    return nullptr;
  }
  return parser;
}

TPDFTrueTypeRasterizer2::TPDFTrueTypeRasterizer2() = default;
TPDFTrueTypeRasterizer2::~TPDFTrueTypeRasterizer2() = default;

bool TPDFTrueTypeRasterizer2::LoadFromProgram(std::string Program, uint32_t FaceOffset) {
  auto parser = std::make_shared<TPDFTrueTypeParser>();
  const bool loaded = parser->Load(std::move(Program), FaceOffset);
  FParser = std::move(parser);
  FCharShapes.clear();
  return loaded;
}

bool TPDFTrueTypeRasterizer2::LoadFromFont(const sysfont::FontRequest& Font, const TPDFInstalledFontReader& Reader) {
  FFont = Font;
  FParser.reset();
  FCharShapes.clear();
  FHasCFFTable = false;
  FFontData.clear();
  FFontDataOffset = 0;
  FSystemFamily.clear();
  auto& catalog = sysfont::SystemFontCatalog::Instance();
  sysfont::FontRequest request = Font;
  for (int attempt = 0; attempt < 2 && !FParser; ++attempt) {
    if (attempt == 1) {
      // A font that cannot be read is replaced by Arial.
      if (request.family == "Arial") break;
      request.family = "Arial";
    }
    auto location = catalog.FindTrueType(request);
    if (!location || !location->sfnt) continue;
    std::string error;
    FParser = Reader ? Reader(location->file, location->index, &error)
                     : ReadInstalledFont(location->file, location->index, &error);
    if (!FParser) continue;
    FSystemFamily = location->family;
    if (FParser->HasCFFTable()) {
      // Outlines for the CFF decoder: keep the font's data.
      if (auto data = sysfont::ReadFontFile(*location, kMaxInstalledFontSize)) {
        FHasCFFTable = true;
        FFontData = std::move(data->bytes);
        FFontDataOffset = static_cast<uint32_t>(data->face_offset);
      }
    }
  }
  return FParser != nullptr;
}

void TPDFTrueTypeRasterizer2::GetWidths(const TPDFCharsetNames& CharSet, TPDFCharsetWidths& Widths) const {
  if (!FParser) return;
  for (size_t code = 0; code < 256; ++code) {
    const int32_t index = FParser->HasPostName(CharSet[code]);
    if (index >= 0) {
      Widths[code] = FParser->GetWidth(index);
    } else if (code > 28) {
      Widths[code] = FParser->GetWidth(static_cast<int32_t>(code) - 29);
    }
  }
}

int32_t TPDFTrueTypeRasterizer2::UnicodeTable() const {
  int32_t table = FParser->Findcmap(3, 1);
  if (table < 0) table = FParser->Findcmap(3, 10);
  if (table < 0) table = FParser->FindUnicodecmap();
  return table;
}

int32_t TPDFTrueTypeRasterizer2::UnicodeGlyph(uint32_t Code) const {
  const int32_t unicode = UnicodeTable();
  if (unicode >= 0) return FParser->Getcmap(unicode).GlyphOfCode(Code);
  if (FParser->HasPostNames()) {
    const std::string name = UnicodeToGlyphName(static_cast<uint16_t>(Code));
    if (!name.empty()) return FParser->HasPostName(name);
  }
  return -1;
}

int32_t TPDFTrueTypeRasterizer2::GlyphIndexOf(std::string_view CharName) const {
  if (!FParser) return -1;
  const TPDFTrueTypeParser& p = *FParser;
  int32_t glyph = -1;
  // 1. "U+XXXX".
  if (StartsWithA(CharName, "U+")) {
    const int64_t code = HexValue(CharName.substr(2, 4));
    if (code > 0 && (glyph = UnicodeGlyph(static_cast<uint32_t>(code))) >= 0) return glyph;
  }
  // 2. "PS:name".
  if (StartsWithA(CharName, "PS:") && p.HasPostNames()) {
    if ((glyph = p.HasPostName(CharName.substr(3))) >= 0) return glyph;
  }
  // 3. "GID:n".
  if (StartsWithA(CharName, "GID:")) return StrToIntDefA(CharName.substr(4), 0);
  // 4. Symbolic fonts name their codes "CID:n".
  if (FSymbolic) {
    const int32_t code = CharName.size() > 4 ? StrToIntDefA(CharName.substr(4), 0) : 0;
    if (code >= 0 && code <= 255) {
      const auto low = static_cast<uint8_t>(code);
      for (auto [platform, encoding] : {std::pair<uint16_t, uint16_t>{3, 0}, {1, 0}}) {
        const int32_t table = p.Findcmap(platform, encoding);
        if (table >= 0 && (glyph = p.Getcmap(table).GlyphOfLowByte(low)) >= 0) return glyph;
      }
      // Then the Unicode subtable (a Unicode-platform one serves like (3,1)),
      // then whatever subtable the font has.
      const int32_t unicode = UnicodeTable();
      if (unicode >= 0 && (glyph = p.Getcmap(unicode).GlyphOfLowByte(low)) >= 0) return glyph;
      for (int32_t table = 0; table < p.cmapCount(); ++table) {
        if ((glyph = p.Getcmap(table).GlyphOfLowByte(low)) >= 0) return glyph;
      }
    }
  }
  // 5. The Unicode cmap with the name's glyph-list value.
  {
    const int32_t table = UnicodeTable();
    const uint16_t unicode = GlyphNameToUnicode(CharName);
    if (table >= 0 && unicode != 0 && (glyph = p.Getcmap(table).GlyphOfCode(unicode)) >= 0) return glyph;
  }
  // 6. A Macintosh cmap of 256 codes with the name's MacRomanEncoding code.
  {
    const int32_t table = p.Findcmap(1, 0);
    if (table >= 0 && p.Getcmap(table).Codes.size() == 256) {
      const int index = StandardGlyphIndex(CharName);
      if (index >= 1 && index <= encoding_data::kLatinGlyphCount) {
        const int code = encoding_data::kLatinGlyphs[index - 1].MacRomanCode;
        if (code >= 1 && code <= 255 && (glyph = p.Getcmap(table).GlyphOfCode(uint32_t(code))) >= 0) return glyph;
      }
    }
  }
  // 7. The post names.
  if (p.HasPostNames() && (glyph = p.HasPostName(CharName)) >= 0) return glyph;
  // 8. Dingbats names and "uniXXXX".
  int64_t code = 0;
  if (StartsWithA(CharName, "uni")) {
    code = HexValue(CharName.substr(3));
  } else if (StartsWithA(CharName, "a")) {
    code = ZapfDingbatsNameToUnicode(CharName);
  }
  if (code > 0 && code <= 0xFFFF) return UnicodeGlyph(static_cast<uint32_t>(code));
  return -1;
}

void TPDFTrueTypeRasterizer2::ConvertContours(const TPDFTTglyfTable& Glyph, const TPDFXForm& G,
                                              TPDFGlyphOutline& Shape) const {
  const size_t n = Glyph.Points.size();
  const TPDFTTPoint* pts = Glyph.Points.data();
  const uint8_t* flags = Glyph.Flags.data();
  auto point = [&](size_t i) {
    const double x = pts[i].X, y = pts[i].Y;
    return TPDFDoublePoint{x * G.eM11 + y * G.eM21 + G.eDx, x * G.eM12 + y * G.eM22 + G.eDy};
  };
  auto on = [&](size_t i) { return (flags[i] & 1) != 0; };
  Shape.Reserve(Shape.CommandCount() + n + 3 * Glyph.endPtsOfContours.size(),
                Shape.Coords().size() / 2 + 2 * n + 2 * Glyph.endPtsOfContours.size());
  size_t first = 0;
  for (uint16_t endPoint : Glyph.endPtsOfContours) {
    size_t last = endPoint;
    if (last >= n) last = n - 1;
    if (n == 0 || last < first) continue;
    // The usual start rule: an on-curve first point, else an on-curve last
    // point, else the midpoint of the two.
    TPDFDoublePoint start;
    size_t from = first, to = last;
    if (on(first)) {
      start = point(first);
      from = first + 1;
    } else if (on(last)) {
      start = point(last);
      to = last - 1;
    } else {
      start = Mid(point(first), point(last));
    }
    Shape.MoveTo(start.X, start.Y);
    bool pending = false;
    TPDFDoublePoint control;
    for (size_t i = from; i <= to; ++i) {
      const TPDFDoublePoint p = point(i);
      if (on(i)) {
        if (pending) Shape.QuadTo(control.X, control.Y, p.X, p.Y);
        else Shape.LineTo(p.X, p.Y);
        pending = false;
      } else {
        if (pending) {
          const TPDFDoublePoint m = Mid(control, p);
          Shape.QuadTo(control.X, control.Y, m.X, m.Y);
        }
        control = p;
        pending = true;
      }
    }
    if (pending) Shape.QuadTo(control.X, control.Y, start.X, start.Y);
    else Shape.LineTo(start.X, start.Y);
    Shape.Close();
    first = last + 1;
  }
}

int32_t TPDFTrueTypeRasterizer2::OriginShift(const TPDFTTglyfTable& Glyph, int32_t GlyphIndex, int Depth) const {
  // The last component that lends the glyph its metrics gives the origin.
  for (auto c = Glyph.Composites.rbegin(); c != Glyph.Composites.rend(); ++c) {
    if ((c->flags & 0x200) == 0 || Depth >= kMaxCompositeDepth) continue;
    TPDFTTglyfTable component;
    FParser->GetGlyphData(c->glyphIndex, component);
    return OriginShift(component, c->glyphIndex, Depth + 1);
  }
  const std::optional<int16_t> lsb = FParser->LeftSideBearing(GlyphIndex);
  return lsb ? Glyph.xMin - *lsb : 0;
}

void TPDFTrueTypeRasterizer2::ConvertGlyph(int32_t GlyphIndex, const TPDFXForm& GlyphMatrix, TPDFGlyphOutline& Shape,
                                           int Depth, int& Visits) {
  if (--Visits < 0) return;
  // One scratch glyph per level, allocated once: references stay valid.
  if (FScratch.size() < size_t(kMaxCompositeDepth) + 1) FScratch.resize(size_t(kMaxCompositeDepth) + 1);
  TPDFTTglyfTable& glyph = FScratch[size_t(Depth)];
  FParser->GetGlyphData(GlyphIndex, glyph);
  TPDFXForm G = GlyphMatrix;
  if (Depth == 0) {
    const int32_t shift = OriginShift(glyph, GlyphIndex, 0);
    if (shift != 0) G = MultiplyXForm(TPDFXForm{1, 0, 0, 1, double(-shift), 0}, G);
  }
  if (glyph.numberOfContours > 0) {
    ConvertContours(glyph, G, Shape);
    return;
  }
  if (Depth >= kMaxCompositeDepth) return;
  for (size_t i = 0; i < glyph.Composites.size(); ++i) {
    if (Shape.CommandCount() > size_t(kGlyphWorkBudget) || Visits <= 0) return;
    const TPDFTTComposite c = glyph.Composites[i];
    TPDFXForm component{c.xscale, c.scale01, c.scale10, c.yscale, 0, 0};
    if (c.flags & (2 | 0x80)) {
      component.eDx = c.argument1;
      component.eDy = c.argument2;
    }
    ConvertGlyph(c.glyphIndex, MultiplyXForm(component, G), Shape, Depth + 1, Visits);
  }
}

const TPDFGlyphOutline* TPDFTrueTypeRasterizer2::GlyphShape(std::string_view CharName) {
  if (!FParser || FParser->GlyphCount() <= 0) return nullptr;
  auto [it, added] = FCharShapes.try_emplace(std::string(CharName));
  if (!added) return &it->second;
  ++FConversions;
  const int32_t glyph = GlyphIndexOf(CharName);
  if (glyph >= 0) {
    const double scale = 1000.0 / FParser->UnitsPerEm();
    int visits = kGlyphVisitBudget;
    ConvertGlyph(glyph, TPDFXForm{scale, 0, 0, scale, 0, 0}, it->second, 0, visits);
  }
  return &it->second;
}

bool TPDFTrueTypeRasterizer2::RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                             std::string_view CharName, TPDFEncodingVector) {
  const TPDFGlyphOutline* shape = GlyphShape(CharName);
  if (!shape) return false;
  shape->Replay(Canvas, MultiplyXForm(TPDFXForm{1, 0, 0, 1, RX, RY}, Mat));
  return true;
}

}  // namespace pdf
