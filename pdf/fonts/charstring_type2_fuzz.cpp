// Fuzz target of the Type 2 charstring interpreter and the CFF loader.
//
// An input that begins like a CFF program (major version 1) or an OpenType
// font ("OTTO") is loaded whole and every glyph drawn. Any other input is a
// set of charstrings separated by "|S|": the glyph "A", the glyph "acute"
// (so that the accented form of endchar finds both), then subroutines that
// serve as local and global subroutines alike; the glyphs are interpreted
// once as a name-keyed font and once as a CID-keyed font with two font
// DICTs, and their outlines built.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/fonts/charstring_outline.h"
#include "pdf/fonts/charstring_type2.h"
#include "pdf/fonts/type1_decoder.h"

namespace {

std::vector<std::string_view> Split(std::string_view Data, std::string_view Separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = Data.find(Separator);
    parts.push_back(Data.substr(0, at));
    if (at == std::string_view::npos) return parts;
    Data.remove_prefix(at + Separator.size());
  }
}

class TNullCanvas : public pdf::TPDFGenericCanvas {
 public:
  void BeginPath() override {}
  void MoveTo(double, double) override {}
  void AddLineToPath(double, double) override {}
  void AddBezierToPath(double, double, double, double, double, double) override {}
  void AddQBezierToPath(double, double, double, double) override {}
  void ClosePath() override {}
  void StrokePath() override {}
  void FillPath() override {}
  void StrokeAndFillPath() override {}
  void DrawBitmap(const pdf::TBitmap&, double, double, double, double, double, double) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.substr(0, 4) == "OTTO" || input.substr(0, 1) == "\x01") {
    pdf::TPDFType1Decoder decoder;
    pdf::TMemoryStream stream{std::string(input)};
    decoder.LoadCFFFromStream(stream);
    TNullCanvas canvas;
    double rx = 0, ry = 0;
    for (int k = 0; k < decoder.CharStringCount(); ++k)
      decoder.RenderToCanvas(rx, ry, canvas, pdf::IdentityXForm(), "GID:" + std::to_string(k),
                             pdf::TPDFEncodingVector::peStandard);
    return 0;
  }
  const std::vector<std::string_view> parts = Split(input, "|S|");
  pdf::TCharstringFont font;
  font.CharStringType = 2;
  const std::string_view names[] = {"A", "acute"};
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k < 2) {
      font.Names.push_back(names[k]);
      font.CharStrings.push_back(parts[k]);
    } else {
      font.Subrs.push_back(parts[k]);
      font.GlobalSubrs.push_back(parts[k]);
    }
  }
  pdf::TCharCommandList commands;
  pdf::TType2CharstringInterpreter interpreter(font);
  for (const bool cid : {false, true}) {
    if (cid) {
      font.FDSubrs = {font.Subrs, pdf::TCharstringList()};
      font.FDSelect = {0, 1};
    }
    for (int glyph = 0; glyph < font.GlyphCount(); ++glyph) {
      interpreter.Run(glyph, commands);
      if (commands.Size() < 4096) commands.ToText();
      pdf::TPDFGenericShape shape;
      pdf::BuildCharstringOutline(commands, shape);
    }
  }
  return 0;
}
