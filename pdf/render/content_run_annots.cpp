// Annotations of a page: the loop over the page's /Annots (Highlight
// annotations under the content, the others over it), the drawing of an
// annotation's normal appearance fitted into its rectangle, the border of a
// Link and the built-in picture of a Stamp without an appearance.
//
// An annotation whose entries cannot be read as what they must be (a
// /Matrix that is not six numbers, numbers that are not finite) is skipped
// and its error kept; the page's other annotations are still drawn, and
// the error is reported when the page ends without one of its own.
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "pdf/core/objects/pdf_structure.h"
#include "pdf/render/content_run.h"
#include "pdf/render/pdf_renderer.h"
#include "pdf/render/render_numbers.h"
#include "pdf/render/stamp_appearance.h"

namespace pdf {
namespace {

constexpr int32_t kFlagHidden = 2;
constexpr int32_t kFlagNoView = 0x20;

// The number Obj resolves to, when it is a finite number.
bool NumberOf(TPDFRenderer& R, TPDFObject* Obj, double& Out) {
  auto* n = PDFObjAs<TPDFNumeric>(R.Resolve(Obj));
  if (!n || !std::isfinite(n->AsDouble())) return false;
  Out = n->AsDouble();
  return true;
}

// Obj (resolved) as an array of exactly Count finite numbers.
bool ReadNumbers(TPDFRenderer& R, TPDFObject* Obj, int Count, double* Out) {
  auto* array = PDFObjAs<TPDFArray>(R.Resolve(Obj));
  if (!array || array->Count() != Count) return false;
  for (int i = 0; i < Count; ++i)
    if (!NumberOf(R, array->GetItem(i), Out[i])) return false;
  return true;
}

std::string NameOf(TPDFRenderer& R, TPDFObject* Obj) {
  auto* name = PDFObjAs<TPDFName>(R.Resolve(Obj));
  return name ? name->Name() : std::string();
}

// Runs Q when it leaves the scope, also when an exception passes.
class TRestoreOnExit {
 public:
  explicit TRestoreOnExit(std::function<void()> Restore) : FRestore(std::move(Restore)) {}
  ~TRestoreOnExit() { FRestore(); }

 private:
  std::function<void()> FRestore;
};

}  // namespace

void TPDFContentRun::DrawAnnotations(int Pass) {
  auto* page = PDFObjAs<TPDFDictionary>(FSource);
  if (!page) return;
  auto* annots = PDFObjAs<TPDFArray>(R.Resolve(page->FindValueByKeyName("Annots")));
  if (!annots) return;
  const TGDIPlusSettings& settings = R.FGDIPlusSettings;
  for (int i = 0; i < annots->Count(); ++i) {
    // Each annotation costs work, so a list of millions ends.
    if (--R.FRunGuard->Budget < 0) break;
    auto* ref = PDFObjAs<TPDFIndRef>(annots->GetItem(i));
    if (!ref) continue;
    auto* annot = PDFObjAs<TPDFDictionary>(R.FindObject(ref));
    if (!annot) continue;
    int32_t flags = 0;
    double value;
    if (NumberOf(R, annot->FindValueByKeyName("F"), value)) flags = SaturatingRound(value);
    const bool highlight = NameOf(R, annot->FindValueByKeyName("Subtype")) == "Highlight";
    bool eligible;
    if (annot->FindValueByKeyName("FT"))
      eligible = settings.RenderFormFields;
    else
      eligible = settings.RenderAnnotations && !settings.RenderFormFieldsOnly;
    if ((Pass == 1) != highlight) eligible = false;
    if (!eligible) continue;
    R.CanvasMat = R.StartMatrix;
    FCanvas.SetCurrentXForm(R.CanvasMat);
    if ((flags & (kFlagHidden | kFlagNoView)) == 0) {
      try {
        DrawAnnotation(annot, ref);
      } catch (const std::exception& e) {
        if (FAnnotError.empty())
          FAnnotError = "Rendering exception: annotation " + ref->Output() + ": " + e.what();
      }
    }
    R.CanvasMat = R.StartMatrix;
    FCanvas.SetCurrentXForm(R.CanvasMat);
  }
}

void TPDFContentRun::DrawAnnotation(TPDFDictionary* Annot, TPDFIndRef* Ref) {
  double rect[4];
  if (!ReadNumbers(R, Annot->FindValueByKeyName("Rect"), 4, rect)) return;
  if (PDFObjAs<TPDFDictionary>(R.Resolve(Annot->FindValueByKeyName("AP")))) {
    DrawAppearance(Annot, rect);
    return;
  }
  const std::string subtype = NameOf(R, Annot->FindValueByKeyName("Subtype"));
  if (subtype == "Link")
    DrawLinkBorder(Annot, rect);
  else if (subtype == "Stamp")
    DrawBuiltInStamp(Annot, rect);
}

void TPDFContentRun::DrawAppearance(TPDFDictionary* Annot, const double* Rect) {
  auto* ap = PDFObjAs<TPDFDictionary>(R.Resolve(Annot->FindValueByKeyName("AP")));
  // The normal appearance: a stream by reference, or a dictionary of
  // states of which /AS chooses one.
  TPDFObject* normal = ap->FindValueByKeyName("N");
  TPDFIndRef* container = nullptr;
  TPDFStream* stream = nullptr;
  if (auto* states = PDFObjAs<TPDFDictionary>(R.Resolve(normal))) {
    TPDFObject* state = Annot->FindValueByKeyName("AS");
    if (auto* stateRef = PDFObjAs<TPDFIndRef>(state)) {
      container = stateRef;
    } else if (auto* name = PDFObjAs<TPDFName>(state)) {
      container = PDFObjAs<TPDFIndRef>(states->FindValueByKeyName(name->Name()));
    }
  } else {
    container = PDFObjAs<TPDFIndRef>(normal);
  }
  stream = PDFObjAs<TPDFStream>(R.FindObject(container));
  if (!stream || !stream->Dictionary()) return;

  TPDFDictionary* dict = stream->Dictionary();
  double box[4];
  if (!ReadNumbers(R, dict->FindValueByKeyName("BBox"), 4, box)) return;
  TPDFXForm matrix = IdentityXForm();
  TPDFObject* matrixValue = R.Resolve(dict->FindValueByKeyName("Matrix"));
  if (PDFObjAs<TPDFArray>(matrixValue)) {
    double m[6];
    if (!ReadNumbers(R, matrixValue, 6, m)) throw EPDFRenderError("the appearance's /Matrix is not six numbers");
    matrix = TPDFXForm{m[0], m[1], m[2], m[3], m[4], m[5]};
  }

  const double left = std::min(Rect[0], Rect[2]), right = std::max(Rect[0], Rect[2]);
  const double bottom = std::min(Rect[1], Rect[3]), top = std::max(Rect[1], Rect[3]);
  // The box as the matrix places it, and the matrix that fits it into the
  // rectangle.
  double boxLeft = INFINITY, boxRight = -INFINITY, boxBottom = INFINITY, boxTop = -INFINITY;
  for (const TPDFDoublePoint corner : {TPDFDoublePoint{box[0], box[1]}, TPDFDoublePoint{box[0], box[3]},
                                       TPDFDoublePoint{box[2], box[1]}, TPDFDoublePoint{box[2], box[3]}}) {
    const TPDFDoublePoint p = TransformPoint(matrix, corner);
    boxLeft = std::min(boxLeft, p.X);
    boxRight = std::max(boxRight, p.X);
    boxBottom = std::min(boxBottom, p.Y);
    boxTop = std::max(boxTop, p.Y);
  }
  const double boxWidth = boxRight - boxLeft, boxHeight = boxTop - boxBottom;
  if (!(boxWidth > 0) || !(boxHeight > 0)) return;
  const double sx = (right - left) / boxWidth, sy = (top - bottom) / boxHeight;
  const TPDFXForm fit{sx, 0, 0, sy, left - boxLeft * sx, top - boxTop * sy};
  const TPDFXForm appearance = MultiplyXForm(matrix, fit);
  if (!std::isfinite(appearance.eM11) || !std::isfinite(appearance.eM22) || !std::isfinite(appearance.eDx) ||
      !std::isfinite(appearance.eDy))
    throw EPDFRenderError("the appearance cannot be fitted into /Rect");

  SaveGraphicsState();
  const TPDFXForm saved = R.CanvasMat;
  TRestoreOnExit restore([&] {
    R.FDrawingAnnot = false;
    R.CanvasMat = saved;
    RestoreGraphicsState(true);
  });
  BeginPathIfNone();
  const TPDFDoublePoint p[4] = {TransformToDevice(left, bottom), TransformToDevice(right, bottom),
                                TransformToDevice(right, top), TransformToDevice(left, top)};
  FCanvas.MoveTo(p[0].X, p[0].Y);
  for (int i = 1; i < 4; ++i) FCanvas.AddLineToPath(p[i].X, p[i].Y);
  FCanvas.ClosePath();
  FCanvas.SetClippingPath(TPDFFillMode::pfAlternate);
  FCanvas.NullPath();
  FPathOpen = false;

  R.CanvasMat = MultiplyXForm(appearance, R.CanvasMat);
  R.ParentResources = FResources;
  R.FDrawingAnnot = true;
  R.RenderContentStream(FCanvas, stream, {}, container);
}

void TPDFContentRun::DrawLinkBorder(TPDFDictionary* Annot, const double* Rect) {
  TPDFColorManager& manager = *R.FColorManager;
  double width = 1.0;
  bool setColour = true;
  TColor colour = 0;
  if (TPDFObject* c = Annot->FindValueByKeyName("C")) {
    auto* array = PDFObjAs<TPDFArray>(R.Resolve(c));
    const int count = array ? array->Count() : -1;
    double v[4] = {0, 0, 0, 0};
    for (int i = 0; i < count && i < 4; ++i) NumberOf(R, array->GetItem(i), v[i]);
    for (double& x : v) x = std::clamp(x, 0.0, 1.0);
    if (count == 0) {
      width = 0;
    } else if (count == 1) {
      TPDFRGBColor rgb{v[0], v[0], v[0]};
      colour = manager.RGB2Color(rgb);
    } else if (count == 3) {
      TPDFRGBColor rgb{v[0], v[1], v[2]};
      colour = manager.RGB2Color(rgb);
    } else if (count == 4) {
      TPDFCMYKColor cmyk{v[0], v[1], v[2], v[3]};
      TPDFRGBColor rgb = manager.CMYK2RGB(cmyk);
      colour = manager.RGB2Color(rgb);
    } else {
      setColour = false;
    }
  }
  TPDFArray* dashes = nullptr;
  if (auto* bs = PDFObjAs<TPDFDictionary>(R.Resolve(Annot->FindValueByKeyName("BS")))) {
    double w;
    if (NumberOf(R, bs->FindValueByKeyName("W"), w)) width = w;
    dashes = PDFObjAs<TPDFArray>(R.Resolve(bs->FindValueByKeyName("D")));
  } else if (auto* border = PDFObjAs<TPDFArray>(R.Resolve(Annot->FindValueByKeyName("Border")))) {
    double w;
    if (border->Count() > 2 && NumberOf(R, border->GetItem(2), w)) width = w;
    if (border->Count() > 3) {
      dashes = PDFObjAs<TPDFArray>(R.Resolve(border->GetItem(3)));
      if (!dashes) width = 0;
    }
  }
  if (!(width > 0) || width > 1000) width = width > 1000 ? 1000 : 0;
  std::vector<float> dash;
  if (dashes) {
    for (int i = 0; i < dashes->Count() && dash.size() < kMaxDashes; ++i) {
      double d = 0;
      NumberOf(R, dashes->GetItem(i), d);
      dash.push_back(float(std::clamp(SaturatingRound(d), 0, 100000)));
    }
    // A pattern without any length draws a solid line.
    if (std::all_of(dash.begin(), dash.end(), [](float d) { return d == 0; })) dash.clear();
  }

  SaveGraphicsState();
  TRestoreOnExit restore([&] { RestoreGraphicsState(true); });
  BeginPathIfNone();
  FCanvas.SetCurrentXForm(R.CanvasMat);
  FCanvas.SetLineWidth(width);
  FCanvas.SetLineDash(dash, 0);
  if (setColour) FCanvas.SetStrokeColor(colour);
  FCanvas.SetStrokeAlpha(1);
  FCanvas.SetLineCapStyle(0);
  FCanvas.SetLineJoinStyle(0);
  const TPDFDoublePoint p[4] = {TransformToDevice(Rect[0], Rect[1]), TransformToDevice(Rect[2], Rect[1]),
                                TransformToDevice(Rect[2], Rect[3]), TransformToDevice(Rect[0], Rect[3])};
  FCanvas.MoveTo(p[0].X, p[0].Y);
  for (int i = 1; i < 4; ++i) FCanvas.AddLineToPath(p[i].X, p[i].Y);
  FCanvas.ClosePath();
  FCanvas.SetClippingPath(TPDFFillMode::pfAlternate);
  if (width != 0)
    FCanvas.StrokePath();
  else
    FCanvas.NullPath();
  FPathOpen = false;
}

void TPDFContentRun::DrawBuiltInStamp(TPDFDictionary* Annot, const double* Rect) {
  std::string requested = "Draft";
  if (auto* n = PDFObjAs<TPDFName>(R.Resolve(Annot->FindValueByKeyName("Name")))) requested = n->Name();
  // Names not in the table draw the Draft stamp.
  std::string name = "Draft";
  for (size_t i = 0; i < kPDFStampCount; ++i)
    if (requested == kPDFStampData[i].Name) name = requested;
  // The stamp stands upright on the rectangle's lower left corner and is as
  // high as fits, whichever corners the rectangle names first.
  const double left = std::min(Rect[0], Rect[2]), bottom = std::min(Rect[1], Rect[3]);
  const double scale = std::min(std::fabs(Rect[2] - Rect[0]), std::fabs(Rect[3] - Rect[1])) * 30 / 1000;
  if (!(scale > 0) || !std::isfinite(scale)) return;

  TPDFString* drawing = nullptr;
  for (const auto& [known, text] : FStampTexts)
    if (known == name) drawing = text;
  if (!drawing) {
    if (!R.FScratch) R.FScratch = std::make_unique<TPDFStructure>();
    drawing = R.FScratch->NewString(GetStampAppearance(name));
    FStampTexts.emplace_back(name, drawing);
  }

  SaveGraphicsState();
  TRestoreOnExit restore([&] { RestoreGraphicsState(true); });
  R.CanvasMat = MultiplyXForm(TPDFXForm{scale, 0, 0, scale, left, bottom}, R.CanvasMat);
  R.RenderContentStream(FCanvas, drawing, {}, nullptr);
}

}  // namespace pdf
