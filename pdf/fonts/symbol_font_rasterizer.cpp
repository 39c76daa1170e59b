#include "pdf/fonts/symbol_font_rasterizer.h"

#include <cctype>
#include <cstdio>

#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/fonts/symbol_font_unicode_data.h"

namespace pdf {

namespace {

// Installed fonts with TrueType outlines that hold many of the symbols
// these fonts map to, in the order they are asked.
constexpr const char* kStandIns[] = {"DejaVu Sans", "OpenSymbol"};

std::string Canonical(std::string_view Name) {
  if (Name.size() > 7 && Name[6] == '+') Name.remove_prefix(7);
  Name = Name.substr(0, Name.find(','));
  std::string result;
  for (const char c : Name) {
    if (c != ' ') result += char(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const std::string_view style : {"-regular", "-bold", "-italic", "-bolditalic", "regular"}) {
    if (result.size() > style.size() && result.compare(result.size() - style.size(), style.size(), style) == 0) {
      result.resize(result.size() - style.size());
      break;
    }
  }
  return result;
}

// The code of a "CID:n" name; -1 for other names.
int CodeOfName(std::string_view Name) {
  if (!StartsWithA(Name, "CID:") || Name.size() > 7) return -1;
  int code = 0;
  for (const char c : Name.substr(4)) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return Name.size() > 4 && code <= 255 ? code : -1;
}

}  // namespace

TPDFSymbolFontKind SymbolFontKindOf(std::string_view FontName) {
  const std::string name = Canonical(FontName);
  if (name == "wingdings") return TPDFSymbolFontKind::sfWingdings;
  if (name == "wingdings2") return TPDFSymbolFontKind::sfWingdings2;
  if (name == "wingdings3") return TPDFSymbolFontKind::sfWingdings3;
  if (name == "webdings") return TPDFSymbolFontKind::sfWebdings;
  return TPDFSymbolFontKind::sfNone;
}

uint32_t SymbolFontUnicode(TPDFSymbolFontKind Kind, uint8_t Code) {
  using namespace symbol_font_data;
  switch (Kind) {
    case TPDFSymbolFontKind::sfWingdings: return kWingdingsUnicode[Code];
    case TPDFSymbolFontKind::sfWingdings2: return kWingdings2Unicode[Code];
    case TPDFSymbolFontKind::sfWingdings3: return kWingdings3Unicode[Code];
    case TPDFSymbolFontKind::sfWebdings: return kWebdingsUnicode[Code];
    case TPDFSymbolFontKind::sfNone: break;
  }
  return 0;
}

std::string SymbolFontFamily(TPDFSymbolFontKind Kind) {
  if (Kind == TPDFSymbolFontKind::sfWingdings) return "Wingdings";
  if (Kind == TPDFSymbolFontKind::sfWebdings) return "Webdings";
  return {};
}

TPDFSymbolFontRasterizer::TPDFSymbolFontRasterizer(TPDFSymbolFontKind Kind, const TPDFInstalledFontReader& Reader)
    : FKind(Kind) {
  auto load = [&](const std::string& Family) -> std::unique_ptr<TPDFTrueTypeRasterizer2> {
    auto font = std::make_unique<TPDFTrueTypeRasterizer2>();
    sysfont::FontRequest request;
    request.family = Family;
    // Only the font asked for: a substitute of other codes or outlines
    // would draw letters.
    if (!font->LoadFromFont(request, Reader) || font->HasCFFTable() || font->SystemFamily() != Family) return nullptr;
    return font;
  };
  const std::string own = SymbolFontFamily(Kind);
  FFonts.push_back(own.empty() ? nullptr : load(own));
  if (FFonts[0]) FFonts[0]->SetFlags(4);
  for (const char* family : kStandIns) {
    if (auto font = load(family)) FFonts.push_back(std::move(font));
  }
}

TPDFCharsetNames TPDFSymbolFontRasterizer::CodeNames() {
  TPDFCharsetNames names;
  for (size_t code = 0; code < names.size(); ++code) names[code] = "CID:" + std::to_string(code);
  return names;
}

std::string TPDFSymbolFontRasterizer::SystemFamily() const { return FFonts[0] ? FFonts[0]->SystemFamily() : ""; }

TPDFSymbolFontRasterizer::TDrawnGlyph TPDFSymbolFontRasterizer::GlyphOf(std::string_view CharName) const {
  const int code = CodeOfName(CharName);
  if (code < 0) return {};
  if (FFonts[0]) {
    const int32_t glyph = FFonts[0]->GlyphIndexOf(CharName);
    if (glyph > 0) return {0, glyph};
  }
  const uint32_t unicode = SymbolFontUnicode(FKind, uint8_t(code));
  // The blank draws nothing; characters beyond the first plane are not in
  // the stand-ins' cmaps read here.
  if (unicode <= 0x20 || unicode > 0xFFFF) return {};
  char name[12];
  std::snprintf(name, sizeof name, "U+%04X", unsigned(unicode));
  for (size_t i = 1; i < FFonts.size(); ++i) {
    const int32_t glyph = FFonts[i]->GlyphIndexOf(name);
    if (glyph > 0) return {int(i), glyph};
  }
  return {};
}

bool TPDFSymbolFontRasterizer::RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                              std::string_view CharName, TPDFEncodingVector Enc) {
  const TDrawnGlyph drawn = GlyphOf(CharName);
  if (drawn.Font < 0) return false;
  TPDFTrueTypeRasterizer2& font = *FFonts[size_t(drawn.Font)];
  font.RenderingMode = RenderingMode;
  return font.RenderToCanvas(RX, RY, Canvas, Mat, "GID:" + std::to_string(drawn.Glyph), Enc);
}

void TPDFSymbolFontRasterizer::GetWidths(const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths) const {
  for (size_t code = 0; code < Names.size(); ++code) {
    const TDrawnGlyph drawn = GlyphOf(Names[code]);
    if (drawn.Font < 0) continue;
    if (const TPDFTrueTypeParser* parser = FFonts[size_t(drawn.Font)]->Parser())
      Widths[code] = parser->GetWidth(drawn.Glyph);
  }
}

}  // namespace pdf
