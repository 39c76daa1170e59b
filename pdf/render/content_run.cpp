// The interpreter's machinery: resources and content of a run, the token
// loop and operator dispatch, the operand stack, q and Q, and the end of a
// run.
#include "pdf/render/content_run.h"

#include <cmath>
#include <exception>

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/render/pdf_renderer.h"
#include "pdf/render/render_numbers.h"

namespace pdf {
namespace {

// Operator tokens of up to three bytes packed into one number.
constexpr uint32_t Key(const char* s) {
  uint32_t k = 0;
  for (int i = 0; s[i]; ++i) k = k << 8 | uint8_t(s[i]);
  return k;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a name token after its slash, "#xx" escapes decoded.
std::string NameKey(std::string_view Token) {
  std::string key(Token.substr(1));
  if (key.find('#') == std::string::npos) return key;
  std::string out;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] == '#' && i + 2 < key.size() && HexValue(key[i + 1]) >= 0 && HexValue(key[i + 2]) >= 0) {
      out += char(HexValue(key[i + 1]) * 16 + HexValue(key[i + 2]));
      i += 2;
    } else {
      out += key[i];
    }
  }
  return out;
}

uint32_t KeyOf(std::string_view t) {
  uint32_t k = 0;
  for (char c : t) k = k << 8 | uint8_t(c);
  return k;
}

}  // namespace

TPDFContentRun::TPDFContentRun(TPDFRenderer& Renderer, TPDFRenderCanvas& Canvas, TPDFObject* Source,
                               std::string_view GlyphProc, TPDFIndRef* ContainerRef)
    : R(Renderer), FCanvas(Canvas), FSource(Source), FGlyphProc(GlyphProc), FContainerRef(ContainerRef) {}

void TPDFContentRun::Run() {
  R.FErrorDesc.clear();
  FOperands.reserve(100);
  FStates.reserve(16);
  FindResources();
  LoadContent();
  InitState();
  // The annotations of a page: Highlight annotations under its content,
  // the others over it unless the content ended in an error.
  const bool page = PDFObjAs<TPDFDictionary>(FSource) && FGlyphProc.empty();
  // The annotations after the content are clipped as the page began, not by
  // a clip the content set outside q/Q and left in force.
  const auto* annots = page ? PDFObjAs<TPDFArray>(R.Resolve(PDFObjAs<TPDFDictionary>(FSource)->FindValueByKeyName(
                                  "Annots")))
                            : nullptr;
  const TPDFClipHandle pageClip = annots && annots->Count() > 0 ? FCanvas.GetCurrentClipRegion() : 0;
  if (page) DrawAnnotations(1);
  if (!(R.FGDIPlusSettings.RenderFormFieldsOnly && !R.FDrawingAnnot)) TokenLoop();
  EndRun();
  if (page && R.FErrorDesc.empty()) {
    if (pageClip != 0) FCanvas.SetClippingRegion(pageClip);
    DrawAnnotations(0);
  }
  if (R.FErrorDesc.empty()) R.FErrorDesc = FAnnotError;
}

// ---------------------------------------------------------------------------
// Resources and content

void TPDFContentRun::FindResources() {
  if (FSource) R.FStructure = FSource->Owner();
  if (auto* dict = PDFObjAs<TPDFDictionary>(FSource)) {
    if (!FGlyphProc.empty()) {
      FResources = PDFObjAs<TPDFDictionary>(R.Resolve(dict->FindValueByKeyName("Resources")));
      if (!FResources) FResources = R.ParentResources;
    } else {
      FResources = PDFObjAs<TPDFDictionary>(R.FindInheritedValue(dict, "Resources"));
    }
  } else if (auto* stream = PDFObjAs<TPDFStream>(FSource)) {
    FResources = PDFObjAs<TPDFDictionary>(R.FindInheritedValue(stream->Dictionary(), "Resources"));
    if (!FResources) {
      const std::string type = stream->Dictionary() ? stream->Dictionary()->DictType() : std::string();
      if (type.empty() || type == "XObject") FResources = R.ParentResources;
    }
  }
}

void TPDFContentRun::LoadContent() {
  std::string_view text;
  if (auto* dict = PDFObjAs<TPDFDictionary>(FSource)) {
    if (!FGlyphProc.empty()) {
      text = FGlyphProc;
    } else {
      TPDFObject* contents = R.Resolve(dict->FindValueByKeyName("Contents"));
      if (auto* stream = PDFObjAs<TPDFStream>(contents)) {
        FContentHolder = R.DecodedContent(stream);
        text = *FContentHolder;
      } else if (auto* array = PDFObjAs<TPDFArray>(contents)) {
        for (int i = 0; i < array->Count(); ++i) {
          if (auto* part = PDFObjAs<TPDFStream>(R.Resolve(array->GetItem(i)))) {
            const std::shared_ptr<const std::string> data = R.DecodedContent(part);
            if (FOwnContent.size() + data->size() + 1 > TPDFRenderer::kMaxContentBytes) break;
            FOwnContent += *data;
            FOwnContent += ' ';
          }
        }
        text = FOwnContent;
      }
    }
  } else if (auto* stream = PDFObjAs<TPDFStream>(FSource)) {
    if (FContainerRef) {
      FContentHolder = R.DecodedContent(stream);
      text = *FContentHolder;
    }
  } else if (auto* string = PDFObjAs<TPDFString>(FSource)) {
    text = string->AsString();
  }
  FTokens = TPDFContentTokenizer(text);
}

void TPDFContentRun::InitState() {
  FState = TPDFGraphicsState();
  if (R.FUseInitialState) {
    R.FUseInitialState = false;
    FState = R.FInitialState;
  }
  FState.TM = IdentityXForm();
  FState.TLM = IdentityXForm();
  FPathOpen = false;
  FVisible = true;
  FArrayCount = 0;
  FState.CTM = R.CanvasMat;
  FPatternBase = R.CanvasMat;
  FUncolouredGlyph = R.FUncolouredNext;
  R.FUncolouredNext = false;
  FCanvas.SetCurrentXForm(R.CanvasMat);
  InheritTextFont();
}

// ---------------------------------------------------------------------------
// Token loop

void TPDFContentRun::TokenLoop() {
  int64_t& budget = R.FRunGuard->Budget;
  try {
    for (;;) {
      const std::string_view token = FTokens.Next();
      if (R.FGDIPlusSettings.ProgressWindow != 0) ReportProgress();
      if (token.empty()) break;
      if (--budget < 0) throw EPDFRenderError("page content too large");
      if (!Dispatch(token)) PushOperand(token);
    }
  } catch (const std::exception& e) {
    R.FErrorDesc = std::string("Rendering exception: ") + e.what() + "\r\nToken position " +
                   std::to_string(FTokens.Position() + 1);
  }
}

void TPDFContentRun::ReportProgress() {
  const size_t n = FTokens.Size(), p = FTokens.Position() + 1;
  int32_t percent = 100;
  if (n < 1) percent = 0;
  else if (p < n && p <= 21474836) percent = int32_t(p * 100 / n);
  if (percent <= FHighestProgress) return;
  FHighestProgress = percent;
  if (R.FOnProgress) R.FOnProgress(R.FGDIPlusSettings.ProgressMessage, R.FGDIPlusSettings.ProgressData, percent + 2000);
}

void TPDFContentRun::EndRun() {
  if (!FStates.empty()) RestoreGraphicsState(true);
}

bool TPDFContentRun::Dispatch(std::string_view T) {
  if (T.size() > 3) return false;
  switch (KeyOf(T)) {
    // Graphics state and matrix
    case Key("q"): SaveGraphicsState(); return true;
    case Key("Q"): RestoreGraphicsState(true); return true;
    case Key("cm"): OpConcat(); return true;
    case Key("w"): OpLineWidth(); return true;
    case Key("J"): FState.LineCap = PopInteger(); return true;
    case Key("j"): FState.LineJoin = PopInteger(); return true;
    case Key("M"): FState.MiterLimit = PopNumber(); return true;
    case Key("d"): OpDash(); return true;
    case Key("ri"): PopOperand(); return true;
    case Key("gs"): ApplyExtGState(PopOperand()); return true;
    // Paths
    case Key("m"): OpMoveTo(); return true;
    case Key("l"): OpLineTo(); return true;
    case Key("c"): OpCurveTo(); return true;
    case Key("v"): OpCurveToV(); return true;
    case Key("y"): OpCurveToY(); return true;
    case Key("h"): FCanvas.ClosePath(); return true;
    case Key("re"): OpRectangle(); return true;
    case Key("S"): OpPaint(Paint::Stroke); return true;
    case Key("s"): OpPaint(Paint::CloseStroke); return true;
    case Key("f"):
    case Key("F"): OpPaint(Paint::Fill); return true;
    case Key("f*"): OpPaint(Paint::FillEvenOdd); return true;
    case Key("B"): OpPaint(Paint::FillStroke); return true;
    case Key("B*"): OpPaint(Paint::FillStrokeEvenOdd); return true;
    case Key("b"): OpPaint(Paint::CloseFillStroke); return true;
    case Key("b*"): OpPaint(Paint::CloseFillStrokeEvenOdd); return true;
    case Key("n"): OpPaint(Paint::None); return true;
    case Key("W"): OpClip(TPDFFillMode::pfWinding); return true;
    case Key("W*"): OpClip(TPDFFillMode::pfAlternate); return true;
    // Colour
    case Key("CS"): OpColorSpace(false); return true;
    case Key("cs"): OpColorSpace(true); return true;
    case Key("SC"): OpSetColor(false, false); return true;
    case Key("SCN"): OpSetColor(false, true); return true;
    case Key("sc"): OpSetColor(true, false); return true;
    case Key("scn"): OpSetColor(true, true); return true;
    case Key("G"): OpDeviceColor(false, "DeviceGray"); return true;
    case Key("g"): OpDeviceColor(true, "DeviceGray"); return true;
    case Key("RG"): OpDeviceColor(false, "DeviceRGB"); return true;
    case Key("rg"): OpDeviceColor(true, "DeviceRGB"); return true;
    case Key("K"): OpDeviceColor(false, "DeviceCMYK"); return true;
    case Key("k"): OpDeviceColor(true, "DeviceCMYK"); return true;
    case Key("sh"): OpShading(); return true;
    case Key("d1"):
      // An uncoloured glyph is a shape painted in the colour of the text:
      // its strokes too take the fill colour.
      FUncolouredGlyph = true;
      if (!FGlyphProc.empty()) {
        FState.StrokeColor = FState.FillColor;
        FState.StrokePattern = FState.FillPattern;
      }
      return true;
    // Text
    case Key("BT"): case Key("ET"): case Key("Tc"): case Key("Tw"): case Key("Tz"): case Key("TL"):
    case Key("Ts"): case Key("Tr"): case Key("Tf"): case Key("Td"): case Key("TD"): case Key("Tm"):
    case Key("T*"): case Key("Tj"): case Key("'"): case Key("\""): case Key("TJ"):
      OpText(T);
      return true;
    // Arrays
    case Key("["): CollectArray(); return true;
    // XObjects and inline images
    case Key("Do"): PaintXObject(PopOperand()); return true;
    case Key("BI"): InlineImage(); return true;
    // Marked content
    case Key("BMC"): BeginMarkedContent(PopOperand(), {}); return true;
    case Key("BDC"): {
      const std::string_view properties = PopOperand();
      BeginMarkedContent(PopOperand(), properties);
      return true;
    }
    case Key("EMC"): EndMarkedContent(); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Operands

void TPDFContentRun::PushOperand(std::string_view Token) {
  if (Token.empty()) return;
  if (FOperands.size() >= kMaxOperands) FOperands.erase(FOperands.begin(), FOperands.begin() + kMaxOperands / 2);
  FOperands.push_back(Token);
}

double TPDFContentRun::PopNumber() {
  if (FOperands.empty()) return 0.0;
  const std::string_view t = FOperands.back();
  FOperands.pop_back();
  return FastStrToFloat(t);
}

std::string_view TPDFContentRun::PopOperand() {
  if (FOperands.empty()) return {};
  const std::string_view t = FOperands.back();
  FOperands.pop_back();
  return t;
}

int32_t TPDFContentRun::PopInteger() { return SaturatingRound(PopNumber()); }

void TPDFContentRun::CollectArray() {
  int32_t count = 0;
  for (;;) {
    const std::string_view token = FTokens.Next();
    if (token.empty() || token == "]") break;
    PushOperand(token);
    ++count;
  }
  FArrayCount = count;
}

// ---------------------------------------------------------------------------
// Graphics state stack

void TPDFContentRun::SaveGraphicsState() {
  if (FStates.size() >= kMaxStateDepth) {
    ++FIgnoredSaves;
    return;
  }
  FState.ClipRegion = FCanvas.GetCurrentClipRegion();
  FStates.push_back(FState);
}

void TPDFContentRun::RestoreGraphicsState(bool ReselectFont) {
  if (FIgnoredSaves > 0) {
    --FIgnoredSaves;
    return;
  }
  if (!FStates.empty()) {
    FState = std::move(FStates.back());
    FStates.pop_back();
  }
  R.CanvasMat = FState.CTM;
  FCanvas.SetCurrentXForm(R.CanvasMat);
  // A state saved before any q of this run holds no clip handle: the clip
  // stays as it is.
  if (FState.ClipRegion != 0) FCanvas.SetClippingRegion(FState.ClipRegion);
  if (ReselectFont) SelectTextFont();
}

TPDFDoublePoint TPDFContentRun::TransformToDevice(double X, double Y) const {
  const TPDFXForm& m = R.CanvasMat;
  return TPDFDoublePoint{X * m.eM11 + Y * m.eM21 + m.eDx, X * m.eM12 + Y * m.eM22 + m.eDy};
}

// ---------------------------------------------------------------------------
// Named resources

TPDFDictionary* TPDFContentRun::ResourceCategory(std::string_view Category) const {
  if (!FResources) return nullptr;
  return PDFObjAs<TPDFDictionary>(R.Resolve(FResources->FindValueByKeyName(Category)));
}

TPDFObject* TPDFContentRun::NamedResource(std::string_view Category, std::string_view Name, TPDFIndRef** Ref) const {
  TPDFDictionary* dict = ResourceCategory(Category);
  if (!dict || Name.empty()) return nullptr;
  TPDFObject* value = dict->FindValueByKeyName(Name.substr(1));
  if (!value && Name.find('#') != std::string_view::npos) value = dict->FindValueByKeyName(NameKey(Name));
  if (Ref) *Ref = PDFObjAs<TPDFIndRef>(value);
  return R.Resolve(value);
}

}  // namespace pdf
