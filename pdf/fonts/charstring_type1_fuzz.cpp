// Fuzz target of the Type 1 charstring interpreter and the Type 1 loader.
//
// An input that begins like a font program ("%!", or a PFB segment marker)
// is loaded whole: split at "eexec" (plain programs, binary or hexadecimal)
// or by its PFB segments, its font dictionary and private part read, and
// every glyph drawn. Any
// other input is a set of unencrypted charstrings separated by "|S|": the
// glyph "A", the glyph "acute" (so that seac finds both), then Subrs 0, 1,
// ...; each glyph is interpreted and its outline built.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/fonts/charstring_outline.h"
#include "pdf/fonts/charstring_type1.h"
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
  pdf::TPDFType1Decoder decoder;
  TNullCanvas canvas;
  double rx = 0, ry = 0;
  const pdf::TPDFXForm identity = pdf::IdentityXForm();
  if (input.substr(0, 2) == "%!" || input.substr(0, 1) == "\x80") {
    decoder.LoadType1Program(input);
    decoder.DecodeFontDict();
    decoder.DecodeEncryptedPortion();
    for (int k = 0; k < decoder.CharStringCount(); ++k)
      decoder.RenderToCanvas(rx, ry, canvas, identity, decoder.GetCharStringName(k), pdf::TPDFEncodingVector::peStandard);
    return 0;
  }
  // The interpreter alone, over plain charstrings.
  const std::vector<std::string_view> parts = Split(input, "|S|");
  pdf::TCharstringFont font;
  font.CharStringType = 1;
  font.LenIV = -1;
  const std::string_view names[] = {"A", "acute"};
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k < 2) {
      font.Names.push_back(names[k]);
      font.CharStrings.push_back(parts[k]);
    } else {
      font.Subrs.push_back(parts[k]);
    }
  }
  pdf::TCharCommandList commands;
  pdf::TType1CharstringInterpreter interpreter(font);
  for (int glyph = 0; glyph < font.GlyphCount(); ++glyph) {
    interpreter.Run(glyph, commands);
    if (commands.Size() < 4096) commands.ToText();
    pdf::TPDFGenericShape shape;
    pdf::BuildCharstringOutline(commands, shape);
  }
  return 0;
}
