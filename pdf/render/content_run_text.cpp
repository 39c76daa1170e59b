// Text state, positioning and text showing of the interpreter.
//
// A shown string is cut into character codes; each code gets a glyph name
// and an advance from the current font record of the document's font
// collection. The outlines of the glyphs of one text-showing operator are
// collected into one path by the font's rasterizer, and the path is filled,
// stroked or both by the text render mode. Glyphs shown in the clipping
// modes (4 to 7) are also kept, and at ET their union becomes part of the
// clip: the strings of one text object clip together, and none clips the
// painting of the next (a clip intersected with each operator's glyphs at
// once would leave nothing drawable after two strings apart). Type 3
// glyphs are content of their own: each glyph procedure runs as a nested
// run on the same canvas.
//
// Units of the advance maths: the pen (U along the line, W down a vertical
// line) moves in glyph units, L per em of text space (1000, or 1 for a
// Type 3 font, whose glyph space the FontMatrix maps). Character spacing
// Tc and word spacing Tw are text-space lengths converted to glyph units;
// word spacing applies to the single-byte code 32 only. The horizontal
// scaling Tz applies once, to the whole advance, when the text matrix
// moves at the end of the operator.
//
// Bounds: every glyph costs one unit of the page's work budget, so a
// string of millions of codes ends the run like any other excess of work;
// matrices that are not finite draw nothing and move nothing.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/base/pdf_unicode.h"
#include "pdf/core/crypto/pdf_encryption.h"
#include "pdf/core/objects/pdf_structure.h"
#include "pdf/canvas/gfx/path.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/content_run.h"
#include "pdf/render/pdf_renderer.h"

namespace pdf {
namespace {

TPDFXForm Translation(double X, double Y) { return TPDFXForm{1, 0, 0, 1, X, Y}; }

constexpr size_t kMaxTextClipCommands = 4u << 20;
// Glyphs collected into one path before it is painted and a new one begun,
// so that a string of millions of codes never holds all their outlines.
constexpr int kMaxGlyphsPerPath = 4096;
// Glyphs wider or taller than this (device pixels) are drawn as paths, not
// kept as masks; masks waiting to be painted are painted once they hold
// more than kMaxPendingMaskBytes.
constexpr int kMaxMaskSide = 256;
constexpr size_t kMaxPendingMaskBytes = size_t{4} << 20;

bool IsFinite(const TPDFXForm& M) {
  return std::isfinite(M.eM11) && std::isfinite(M.eM12) && std::isfinite(M.eM21) && std::isfinite(M.eM22) &&
         std::isfinite(M.eDx) && std::isfinite(M.eDy);
}

bool EndsWith(std::string_view Text, std::string_view Tail) {
  return Text.size() >= Tail.size() && Text.substr(Text.size() - Tail.size()) == Tail;
}

// "GID:" + N in a small buffer.
struct TGIDName {
  char Text[24];
  std::string_view View;
  explicit TGIDName(int64_t N) {
    const int n = std::snprintf(Text, sizeof Text, "GID:%lld", static_cast<long long>(N));
    View = std::string_view(Text, size_t(n > 0 ? n : 0));
  }
};

// The canvas the rasterizers draw glyph outlines on: the run's canvas, and
// while Recording also a list of the outline's commands (for the clip).
class TGlyphCanvas : public TPDFGenericCanvas {
 public:
  TGlyphCanvas(TPDFRenderCanvas& Target, std::vector<TPDFGenericShapeCommand>& Record)
      : FTarget(Target), FRecord(Record) {}
  bool Recording = false;

  void BeginPath() override { FTarget.BeginPath(); }
  void MoveTo(double X, double Y) override {
    FTarget.MoveTo(X, Y);
    Add(TPDFGenericShapeCommandType::ctMove, X, Y);
  }
  void AddLineToPath(double X, double Y) override {
    FTarget.AddLineToPath(X, Y);
    Add(TPDFGenericShapeCommandType::ctLine, X, Y);
  }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    FTarget.AddBezierToPath(AX, AY, BX, BY, X, Y);
    Add(TPDFGenericShapeCommandType::ctBezier, AX, AY, BX, BY, X, Y);
  }
  void AddQBezierToPath(double QX, double QY, double X, double Y) override {
    FTarget.AddQBezierToPath(QX, QY, X, Y);
    Add(TPDFGenericShapeCommandType::ctQBezier, QX, QY, X, Y);
  }
  void ClosePath() override {
    FTarget.ClosePath();
    Add(TPDFGenericShapeCommandType::ctClose);
  }
  // Painting belongs to the text showing; a rasterizer that paints adds nothing.
  void StrokePath() override {}
  void FillPath() override {}
  void StrokeAndFillPath() override {}
  void DrawBitmap(const TBitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                  double LLY) override {
    FTarget.DrawBitmap(BM, ULX, ULY, URX, URY, LLX, LLY);
  }
  void SetCurrentXForm(const TPDFXForm& M) override { FTarget.SetCurrentXForm(M); }
  TPDFXForm GetCurrentXForm() const override { return FTarget.GetCurrentXForm(); }

 private:
  void Add(TPDFGenericShapeCommandType Type, double X1 = 0, double Y1 = 0, double X2 = 0, double Y2 = 0,
           double X3 = 0, double Y3 = 0) {
    if (!Recording) return;
    FRecord.push_back(TPDFGenericShapeCommand{Type, X1, Y1, X2, Y2, X3, Y3});
  }

  TPDFRenderCanvas& FTarget;
  std::vector<TPDFGenericShapeCommand>& FRecord;
};

// A glyph's outline recorded as the canvas's path would hold it: points
// stored as the path stores them, quadratic curves raised to cubics the
// same way.
class TGlyphPathRecorder : public TPDFGenericCanvas {
 public:
  gfx::Path Path{gfx::FillMode::Winding};

  void BeginPath() override {}
  void MoveTo(double X, double Y) override {
    Path.StartFigure();
    FX = X;
    FY = Y;
  }
  void AddLineToPath(double X, double Y) override {
    Path.AddLine({float(FX), float(FY)}, {float(X), float(Y)});
    FX = X;
    FY = Y;
  }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    Path.AddBezier({float(FX), float(FY)}, {float(AX), float(AY)}, {float(BX), float(BY)}, {float(X), float(Y)});
    FX = X;
    FY = Y;
  }
  void AddQBezierToPath(double QX, double QY, double X, double Y) override {
    using L = long double;
    const double ax = double(L(FX) + (L(QX) - FX) * 2 / 3), ay = double(L(FY) + (L(QY) - FY) * 2 / 3);
    const double bx = double(L(QX) + (L(X) - QX) / 3), by = double(L(QY) + (L(Y) - QY) / 3);
    AddBezierToPath(ax, ay, bx, by, X, Y);
  }
  void ClosePath() override { Path.CloseFigure(); }
  void StrokePath() override {}
  void FillPath() override {}
  void StrokeAndFillPath() override {}
  void DrawBitmap(const TBitmap&, double, double, double, double, double, double) override {}

 private:
  double FX = 0, FY = 0;
};

}  // namespace

// The working values of one text-showing operator.
struct TPDFContentRun::TTextShow {
  TPDFFontCollection* Fonts = nullptr;
  TPDFFontCollectionData* Font = nullptr;
  TPDFFontRasterizer* Raster = nullptr;
  TPDFType3Rasterizer* Type3 = nullptr;
  bool Vertical = false;
  bool SystemStandIn = false;  // a non-embedded simple font drawn with an installed TrueType font
  double L = 1000;             // glyph units per em
  double P = 1;                // the rasterizer's FontMatrixScaling
  double Size = 0;             // Tfs
  double U = 0, W = 0;         // pen, glyph units
  TPDFXForm Mat = IdentityXForm();  // glyph space to device
  bool Draw = false;           // the matrix is finite and content is visible
  TGlyphCanvas* Canvas = nullptr;
  int GlyphsInPath = 0;
  // Filled upright glyphs from coverage masks: the document's masks, the
  // canvas's mask style, and the masks waiting for the paint.
  TPDFGlyphMaskCache* Masks = nullptr;
  int MaskStyle = -1;
  std::vector<gfx::MaskPlacement> Placed;
  std::vector<TPDFGlyphMaskCache::TMask> Held;
  size_t PlacedBytes = 0;
};

TPDFFontCollection* TPDFContentRun::Fonts() const { return dynamic_cast<TPDFFontCollection*>(R.FFontCol); }

void TPDFContentRun::InheritTextFont() {
  TPDFFontCollection* fonts = Fonts();
  FFont = fonts ? fonts->FoundFontData() : nullptr;
}

void TPDFContentRun::NextLine() {
  FState.TLM = MultiplyXForm(Translation(0, -FState.TextLeading), FState.TLM);
  FState.TM = FState.TLM;
}

void TPDFContentRun::OpText(std::string_view Op) {
  if (Op == "BT") {
    FState.TM = IdentityXForm();
    FState.TLM = IdentityXForm();
  } else if (Op == "ET") {
    EndText();
  } else if (Op == "Tc") {
    FState.CharSpacing = PopNumber();
  } else if (Op == "Tw") {
    FState.WordSpacing = PopNumber();
  } else if (Op == "Tz") {
    FState.TextScaling = PopNumber();
  } else if (Op == "TL") {
    FState.TextLeading = PopNumber();
  } else if (Op == "Ts") {
    FState.TextRise = PopNumber();
  } else if (Op == "Tr") {
    FState.TextRenderingMode = PopInteger();
  } else if (Op == "Tf") {
    FState.TextSize = PopNumber();
    FState.TextFont = StateText(PopOperand());
    SelectTextFont();
  } else if (Op == "Td" || Op == "TD") {
    const double ty = PopNumber(), tx = PopNumber();
    if (Op == "TD") FState.TextLeading = -ty;
    FState.TLM = MultiplyXForm(Translation(tx, ty), FState.TLM);
    FState.TM = FState.TLM;
  } else if (Op == "Tm") {
    TPDFXForm m;
    m.eDy = PopNumber();
    m.eDx = PopNumber();
    m.eM22 = PopNumber();
    m.eM21 = PopNumber();
    m.eM12 = PopNumber();
    m.eM11 = PopNumber();
    FState.TM = m;
    FState.TLM = m;
  } else if (Op == "T*") {
    NextLine();
  } else if (Op == "Tj") {
    FArrayCount = 1;
    ShowGlyphs();
  } else if (Op == "'") {
    NextLine();
    FArrayCount = 1;
    ShowGlyphs();
  } else if (Op == "\"") {
    const std::string_view text = PopOperand();
    FState.CharSpacing = PopNumber();
    FState.WordSpacing = PopNumber();
    NextLine();
    PushOperand(text);
    FArrayCount = 1;
    ShowGlyphs();
  } else if (Op == "TJ") {
    if (FArrayCount > 0) ShowGlyphs();
  }
}

void TPDFContentRun::SelectTextFont() {
  TPDFFontCollection* fonts = Fonts();
  if (!fonts) return;
  const std::string& name = FState.TextFont;
  TPDFFontCollectionData* const before = FFont;
  TPDFFontCollectionData* found = nullptr;
  if (EndsWith(name, " R")) {
    // "num gen R" (from a graphics-state dictionary's Font entry).
    char* end = nullptr;
    const long num = std::strtol(name.c_str(), &end, 10);
    const long gen = end ? std::strtol(end, nullptr, 10) : 0;
    if (num > 0 && num <= 0x7FFFFFFF && gen >= 0 && gen <= 65535) {
      fonts->SetFoundFontData(nullptr);
      fonts->FastGetFontData(int32_t(num));
      if (!fonts->FoundFontData() && R.FStructure) {
        if (TPDFIndRef* ref = R.FStructure->NewIndirectRef(int(num), int(gen))) fonts->GetFontData(ref);
      }
      found = fonts->FoundFontData();
    }
  }
  if (FResources && !name.empty() && name[0] == '/') {
    TPDFIndRef* ref = nullptr;
    TPDFObject* value = NamedResource("Font", name, &ref);
    if (ref || PDFObjAs<TPDFDictionary>(value)) {
      fonts->SetFoundFontData(nullptr);
      if (ref)
        fonts->GetFontData(ref);
      else
        fonts->GetFontDataFromDict(PDFObjAs<TPDFDictionary>(value));
      if (fonts->FoundFontData()) found = fonts->FoundFontData();
    }
  }
  FFont = found ? found : before;
  fonts->SetFoundFontData(FFont);
}

void TPDFContentRun::ShowGlyphs() {
  TPDFFontCollection* fonts = Fonts();
  const double size = FState.TextSize;
  // Without a font, or at size 0, nothing is shown and the text matrix stays.
  if (!fonts || !FFont || size == 0 || !std::isfinite(size)) return;
  fonts->SetFoundFontData(FFont);

  TTextShow s;
  s.Fonts = fonts;
  s.Font = FFont;
  s.Raster = FFont->Rasterizer.get();
  s.Type3 = dynamic_cast<TPDFType3Rasterizer*>(s.Raster);
  s.Vertical = FFont->IsComposite && EndsWith(FFont->CIDEncoding, "-V");
  s.Size = size;
  s.SystemStandIn = !FFont->Embedded && (FFont->SubType == "Type1" || FFont->SubType == "TrueType") && s.Raster &&
                    s.Raster->Kind() == TPDFRasterizerKind::rkTrueType;
  if (s.Raster) {
    s.Raster->RenderingMode = FState.TextRenderingMode;
    s.P = s.Raster->FontMatrixScaling();
    if (!std::isfinite(s.P)) s.P = 1;
  }
  const double scaling = FState.TextScaling / 100;
  const TPDFXForm text = MultiplyXForm(FState.TM, R.CanvasMat);
  if (s.Type3) {
    // Glyph space -> FontMatrix -> size and scaling -> rise -> text matrix.
    s.L = 1;
    s.Mat = MultiplyXForm(MultiplyXForm(s.Type3->FontMatrix, TPDFXForm{size * scaling, 0, 0, size, 0, 0}),
                          MultiplyXForm(Translation(0, FState.TextRise), text));
  } else {
    s.Mat = MultiplyXForm(TPDFXForm{size / s.L * scaling, 0, 0, size / s.L, 0, 0}, text);
  }
  s.Draw = FVisible && s.Raster && IsFinite(s.Mat);
  // Invisible text (mode 3) runs no Type 3 glyph procedure: what a
  // procedure paints is not an outline that could be left unpainted, and
  // invisible text is a scan's recognised words laid over its picture. In
  // the other modes the procedures run and paint; they add nothing to the
  // text clip.
  if (s.Type3 && FState.TextRenderingMode == 3) s.Draw = false;
  // Filled glyphs in an opaque colour are painted from the document's
  // glyph masks where the canvas paints masks as it fills paths.
  if (s.Draw && !s.Type3 && FState.TextRenderingMode == 0 && !FState.FillPattern && FState.FillAlpha >= 1 &&
      s.Raster->OffsetsMoveByMatrix()) {
    s.MaskStyle = FCanvas.GlyphMaskStyle();
    if (s.MaskStyle >= 0) s.Masks = &fonts->GlyphMasks();
  }

  // The path being built before the operator is parked and given back.
  const TPDFPathHandle parked = FCanvas.CurrentPath();
  const bool clipMode = FState.TextRenderingMode >= 4 && FState.TextRenderingMode <= 7;
  TGlyphCanvas glyphs(FCanvas, FTextClip);
  glyphs.Recording = clipMode && s.Draw && !s.Type3 && FTextClip.size() < kMaxTextClipCommands;
  s.Canvas = &glyphs;
  if (!s.Type3) FCanvas.BeginPath();

  const size_t count = std::min(size_t(std::max(FArrayCount, 0)), FOperands.size());
  const TPDFXForm savedMat = R.CanvasMat;
  struct Restore {
    TPDFRenderer& R;
    TPDFXForm Mat;
    ~Restore() { R.CanvasMat = Mat; }
  } restore{R, savedMat};
  const double eM11 = s.Type3 ? s.Type3->FontMatrix.eM11 : 1;
  for (size_t i = FOperands.size() - count; i < FOperands.size(); ++i) {
    const std::string_view operand = FOperands[i];
    if (operand.empty()) continue;
    if (operand[0] == '(' || operand[0] == '<') {
      std::string bytes =
          operand[0] == '(' ? TPDFStructure::DecodeString(operand) : TPDFStructure::DecodeHex(operand);
      if (operand[0] == '<' && bytes.size() >= 3 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
        bytes = WideToWindows1252(PDFTextToWide(bytes));
      if (FFont->IsComposite)
        ShowCompositeBytes(s, bytes);
      else
        ShowSimpleBytes(s, bytes);
    } else {
      // A number of a TJ array: thousandths of an em, moving the pen back.
      if (s.P == 0 || (s.Type3 && eM11 == 0)) continue;
      double adj = FastStrToFloat(operand) * s.L / 1000 / s.P;
      if (s.Type3) adj /= eM11;
      if (s.Vertical)
        s.W -= adj;
      else
        s.U -= adj;
    }
  }

  // The text matrix moves by the pen, in text space.
  const double p = s.P == 0 ? 1 : s.P;
  double tx = s.U * size * p / s.L * scaling, ty = s.W * size * p / s.L;
  if (s.Type3) tx *= eM11;
  const TPDFXForm moved = MultiplyXForm(Translation(tx, ty), FState.TM);
  if (IsFinite(moved)) FState.TM = moved;
  R.CanvasMat = savedMat;
  FArrayCount = 0;

  if (s.Type3)
    FCanvas.SetCurrentPath(parked);
  else {
    PaintText(s);
    if (parked) FCanvas.SetCurrentPath(parked);
  }
  if (glyphs.Recording && !FTextClip.empty()) FTextClipUsed = true;
  // A clip of more outline than this keeps the glyphs collected so far.
  if (FTextClip.size() > kMaxTextClipCommands) FTextClip.resize(kMaxTextClipCommands);
}

void TPDFContentRun::ShowSimpleBytes(TTextShow& S, std::string_view Bytes) {
  const TPDFFontCollectionData& font = *S.Font;
  const double tc = FState.CharSpacing, tw = FState.WordSpacing;
  const double eM11 = S.Type3 ? S.Type3->FontMatrix.eM11 : 1;
  const double rise = S.Type3 ? 0 : FState.TextRise * S.L / S.Size;
  int64_t& budget = R.FRunGuard->Budget;
  for (const char byte : Bytes) {
    const uint8_t c = uint8_t(byte);
    if (--budget < 0) throw EPDFRenderError("page content too large");
    double adv = font.Widths[c];
    if (S.Raster && S.P != 0 && S.P != 1) adv /= S.P;
    if (S.Type3) {
      // Spacing is a text-space length; the FontMatrix maps glyph units to
      // it (a FontMatrix without an x scale takes no spacing).
      if (eM11 != 0) {
        adv += tc / S.Size / eM11;
        if (c == 32) adv += tw / S.Size / eM11;
      }
    } else {
      const double unit = S.L / S.Size / (S.P != 0 ? S.P : 1);
      adv += tc * unit;
      if (c == 32) adv += tw * unit;
    }
    if (S.Draw) {
      const std::string& name = font.Encoding[c];
      if (S.Type3)
        RunType3Glyph(S, S.U, 0, name);
      else if (!(S.SystemStandIn && name == ".notdef"))
        DrawGlyph(S, S.U, rise, name);
    }
    S.U += adv;
  }
}

void TPDFContentRun::ShowCompositeBytes(TTextShow& S, std::string_view Bytes) {
  const TPDFFontCollectionData& font = *S.Font;
  TZerpaPDFCodeList codes;
  std::vector<uint8_t> lengths;
  S.Fonts->GetCodeList(Bytes, codes, &lengths);
  const bool viaUnicode = font.ToUnicodeMap && !font.Embedded;
  const bool cidSubtype = font.SubType == "CIDFontType2" || font.SubType == "CIDFontType0";
  const double tc = FState.CharSpacing, tw = FState.WordSpacing;
  const double p = S.P != 0 ? S.P : 1;
  int64_t& budget = R.FRunGuard->Budget;
  for (size_t k = 0; k < codes.size(); ++k) {
    const uint16_t code = codes[k];
    const int length = k < lengths.size() ? lengths[k] : 0;
    // Word spacing applies to the single-byte code 32 only.
    const bool space = code == 32 && length == 1;
    if (--budget < 0) throw EPDFRenderError("page content too large");
    int64_t key = code, value = -1;
    // 1. A non-embedded font with a ToUnicode map draws by Unicode.
    if (viaUnicode) {
      std::array<uint16_t, 4> units{};
      if (font.ToUnicodeMap->GetValue(code, length, units) > 0) {
        value = units[0];
        key = units[0];
      }
    }
    // 2. The CID through the encoding CMap, named or embedded. Every code
    // goes through it, the blank of a one-byte CMap too: a CMap that maps
    // <20> elsewhere than to CID 32 means what it says.
    if (value == -1 && font.GIDToCIDMap != -1) {
      const int32_t v = S.Fonts->ResourceCMapGetValue(font.GIDToCIDMap, int32_t(key), length);
      if (v != -1) {
        value = v;
        key = v;
      }
    }
    // 3. The glyph name: the CID through the font's CIDToGIDMap. An entry
    // of the font's own map stream is the glyph as it stands, glyph 0
    // included (a subsetter may put a real letter there); a CID beyond the
    // end of the stream, and a CID the shared map of a substitute font does
    // not know (value 0), is taken as the glyph itself.
    int64_t glyph = key;
    if (viaUnicode) {
      glyph = key;
    } else if (value == -1 && code == 32 && font.SingleByteCMap) {
      glyph = 32;
    } else if (font.CIDToGIDMap && key >= 0 && key <= 0xFFFF) {
      const std::optional<uint16_t> g = font.CIDToGIDMap->Find(uint16_t(key));
      glyph = g && (*g != 0 || font.HasOwnCIDToGIDMap) ? *g : key;
    }
    // A non-embedded Adobe-Identity font draws its CIDs as they are: the
    // installed font standing in is addressed by the same numbers.
    // 4. The advance.
    double adv = S.L, extra = 0;
    bool hasWidth = false;
    int32_t w = 0;
    if (font.CIDWidths) {
      const int64_t item = viaUnicode ? code : key;
      std::optional<int32_t> found = font.CIDWidths->Find(uint32_t(item));
      if (!found && cidSubtype && font.GIDToCIDMap != -1) {
        const int32_t cid =
            S.Fonts->ResourceCMapGetValue(font.GIDToCIDMap, int32_t(viaUnicode ? code : key), viaUnicode ? length : 0);
        if (cid != -1) found = font.CIDWidths->Find(uint32_t(cid));
      }
      w = found ? *found : font.CIDWidths->Default();
      hasWidth = true;
    }
    if (hasWidth) {
      adv = w / p;
      extra = tc * S.L / S.Size / p;
      if (space) extra += tw * S.L / S.Size;
      adv += extra;
    }
    // 5. The glyph's place.
    double rx = S.U, ry = FState.TextRise * S.L / S.Size;
    double w1 = font.DW2_w1;
    if (S.Vertical) {
      double vx = (adv - extra) / 2, vy = font.DW2_v;
      for (const TPDFW2Entry& e : font.W2) {
        if (key >= e.StartCID && key <= e.EndCID) {
          vx = e.v1x;
          vy = e.v1y;
          w1 = e.w1y;
          break;
        }
      }
      rx = S.U - vx;
      ry = S.W - vy;
    }
    // 6. Drawing.
    if (S.Draw) {
      const TGIDName name(glyph);
      if (S.Type3)
        RunType3Glyph(S, rx, ry, name.View);
      else
        DrawGlyph(S, rx, ry, name.View);
    }
    // 7. The pen.
    if (S.Vertical)
      S.W += w1 + extra;
    else
      S.U += adv;
  }
}

void TPDFContentRun::DrawGlyph(TTextShow& S, double RX, double RY, std::string_view Name) {
  if (++S.GlyphsInPath > kMaxGlyphsPerPath || S.PlacedBytes > kMaxPendingMaskBytes) {
    PaintText(S);
    FCanvas.BeginPath();
    S.GlyphsInPath = 1;
  }
  if (S.Mat.eM12 != 0 || S.Mat.eM21 != 0) {
    S.Raster->RenderToCanvas(RX, RY, *S.Canvas, S.Mat, Name, S.Font->Enc);
    return;
  }
  // Upright text: the glyph's origin moves up onto a whole pixel row and
  // left onto a quarter-pixel column, so that baselines and stems of equal
  // glyphs look alike along the line (as the reference renderers place
  // glyphs).
  TPDFXForm mat = S.Mat;
  const double x = RX * mat.eM11 + mat.eDx, y = RY * mat.eM22 + mat.eDy;
  if (std::fabs(x) < 1e9 && std::fabs(y) < 1e9) {
    mat.eDx += std::floor(x * 4) / 4 - x;
    mat.eDy += std::floor(y) - y;
    if (S.Masks && PlaceGlyphMask(S, RX, RY, mat, std::floor(x * 4) / 4, std::floor(y), Name)) return;
  }
  S.Raster->RenderToCanvas(RX, RY, *S.Canvas, mat, Name, S.Font->Enc);
}

bool TPDFContentRun::PlaceGlyphMask(TTextShow& S, double RX, double RY, const TPDFXForm& Mat, double X, double Y,
                                    std::string_view Name) {
  // The origin's pixel and its quarter-pixel phase within the pixel row.
  const double column = std::floor(X);
  const int phase = int((X - column) * 4);
  const TPDFGlyphMaskCache::TKey key{S.Raster, Name, Mat.eM11, Mat.eM22, phase, S.MaskStyle};
  std::optional<TPDFGlyphMaskCache::TMask> kept = S.Masks->Find(key);
  if (!kept) {
    // The outline with its origin in pixel (0, 0), rasterized once.
    TGlyphPathRecorder outline;
    TPDFXForm local = Mat;
    local.eDx -= column;
    local.eDy -= Y;
    S.Raster->RenderToCanvas(RX, RY, outline, local, Name, S.Font->Enc);
    auto mask = std::make_shared<gfx::CoverageMask>();
    const bool made = FCanvas.RasterizeGlyphMask(outline.Path, kMaxMaskSide, *mask);
    kept = S.Masks->Add(key, made ? std::move(mask) : nullptr);
  }
  if (!*kept) return false;
  if (!(*kept)->Empty()) {
    S.Placed.push_back(gfx::MaskPlacement{kept->get(), int(column), int(Y)});
    S.PlacedBytes += (*kept)->Coverage.size();
    S.Held.push_back(std::move(*kept));
  }
  return true;
}

void TPDFContentRun::RunType3Glyph(TTextShow& S, double RX, double RY, std::string_view Name) {
  TPDFType3Rasterizer& font = *S.Type3;
  const std::string proc = font.GetCharProc(Name);
  if (proc.empty()) return;
  // A glyph procedure that shows text in its own font draws nothing for it.
  if (!font.EnterGlyph()) return;
  struct Leave {
    TPDFType3Rasterizer& Font;
    ~Leave() { Font.LeaveGlyph(); }
  } leave{font};
  font.FillColor = FState.FillColor;
  SaveGraphicsState();
  R.ParentResources = FResources;
  const TPDFXForm saved = R.CanvasMat;
  R.CanvasMat = MultiplyXForm(Translation(RX, RY), S.Mat);
  R.FUseInitialState = true;
  R.FInitialState = FState;
  R.RenderContentStream(FCanvas, font.Type3FontDict(), proc, nullptr);
  RestoreGraphicsState(false);
  R.CanvasMat = saved;
  FCanvas.SetCurrentXForm(saved);
  S.Fonts->SetFoundFontData(S.Font);
}

void TPDFContentRun::PaintText(TTextShow& S) {
  switch (FState.TextRenderingMode) {
    case 0:
    case 4: {
      const TPDFFillMode winding = TPDFFillMode::pfWinding;
      if (FillWithCells(winding) || FillShadingInBox(&winding)) break;
      ApplyFillState(winding);
      if (!S.Placed.empty()) FCanvas.FillGlyphMasks(S.Placed);
      FCanvas.FillPath();
      break;
    }
    case 1:
    case 5:
      ApplyStrokeState();
      FCanvas.StrokePath();
      break;
    case 2:
    case 6:
      ApplyStrokeState();
      ApplyFillState(TPDFFillMode::pfWinding);
      FCanvas.StrokeAndFillPath();
      break;
    default: FCanvas.NullPath(); break;
  }
  S.Placed.clear();
  S.Held.clear();
  S.PlacedBytes = 0;
}

void TPDFContentRun::EndText() {
  if (!FTextClipUsed) return;
  FTextClipUsed = false;
  const TPDFPathHandle parked = FCanvas.CurrentPath();
  FCanvas.BeginPath();
  using T = TPDFGenericShapeCommandType;
  for (const TPDFGenericShapeCommand& c : FTextClip) {
    switch (c.CommandType) {
      case T::ctMove: FCanvas.MoveTo(c.X1, c.Y1); break;
      case T::ctLine: FCanvas.AddLineToPath(c.X1, c.Y1); break;
      case T::ctBezier: FCanvas.AddBezierToPath(c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3); break;
      case T::ctQBezier: FCanvas.AddQBezierToPath(c.X1, c.Y1, c.X2, c.Y2); break;
      case T::ctClose: FCanvas.ClosePath(); break;
      default: break;
    }
  }
  FTextClip.clear();
  FCanvas.SetClippingPath(TPDFFillMode::pfWinding);
  FCanvas.NullPath();
  if (parked) FCanvas.SetCurrentPath(parked);
}

}  // namespace pdf
