#pragma once
// One run of the content interpreter over one content source: the page, a
// form XObject, a pattern cell or a Type 3 glyph procedure. The run finds
// its resources and content text, cuts the text into tokens, keeps the
// operand stack, the graphics state and its stack, and dispatches the
// operators onto the renderer's canvas. Nested runs (forms, pattern cells)
// are runs of their own on the same renderer and canvas.
//
// Operands: operators take their operands from the top of the stack, last
// operand first; a missing number reads as 0 and a missing operand as empty
// text. The stack is not cleared between operators: what an operator does
// not consume stays below newer operands (as do the tokens of operators
// that are not known, such as d0, BX or EX).
//
// Errors: an exception inside the token loop ends the run; the renderer's
// error text then reads "Rendering exception: " + message + CR LF +
// "Token position " + the 1-based position. What was drawn stays.
//
// Bounds: the state stack holds at most kMaxStateDepth saved states (a q
// beyond that saves nothing and its Q restores nothing); the operand stack
// drops its older half when it reaches kMaxOperands.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/core/objects/pdf_objects.h"
#include "pdf/render/content_tokenizer.h"
#include "pdf/render/graphics_state.h"
#include "pdf/render/render_canvas.h"

namespace pdf {

class TPDFRenderer;
class TPDFRenderImage;
class TZJQPattern;
class TPDFFontCollection;
struct TPDFFontCollectionData;

class TPDFContentRun {
 public:
  static constexpr size_t kMaxStateDepth = 4096;
  static constexpr size_t kMaxOperands = 1u << 20;
  // A tiling pattern is drawn cell by cell when at most this many cells
  // touch the page and their content is at most kMaxCellWork bytes in all.
  static constexpr int64_t kMaxDirectCells = 1024;
  static constexpr int64_t kMaxCellWork = 4u << 20;

  TPDFContentRun(TPDFRenderer& Renderer, TPDFRenderCanvas& Canvas, TPDFObject* Source, std::string_view GlyphProc,
                 TPDFIndRef* ContainerRef);
  TPDFContentRun(const TPDFContentRun&) = delete;
  TPDFContentRun& operator=(const TPDFContentRun&) = delete;

  // Interprets the whole content, then ends the run.
  void Run();

  // For tests.
  const TPDFGraphicsState& State() const { return FState; }
  size_t OperandCount() const { return FOperands.size(); }
  size_t StateDepth() const { return FStates.size(); }

 private:
  // ---- Machinery (content_run.cpp)
  void FindResources();
  void LoadContent();
  void InitState();
  void TokenLoop();
  void EndRun();
  void ReportProgress();
  // Returns false for a token that is no operator (it is then pushed).
  bool Dispatch(std::string_view Token);
  void PushOperand(std::string_view Token);
  double PopNumber();
  std::string_view PopOperand();
  int32_t PopInteger();
  void CollectArray();
  void SaveGraphicsState();
  void RestoreGraphicsState(bool ReselectFont);
  TPDFDoublePoint TransformToDevice(double X, double Y) const;
  // The resources' sub-dictionary Category (resolved), or null.
  TPDFDictionary* ResourceCategory(std::string_view Category) const;
  // Entry Name (with its leading byte dropped) of the resources'
  // sub-dictionary Category, resolved; null when absent.
  TPDFObject* NamedResource(std::string_view Category, std::string_view Name, TPDFIndRef** Ref = nullptr) const;

  // ---- Paths, clipping, line state (content_run_paths.cpp)
  void OpMoveTo();
  void OpLineTo();
  void OpCurveTo();
  void OpCurveToV();
  void OpCurveToY();
  void OpRectangle();
  void OpConcat();
  void BeginPathIfNone();
  enum class Paint { Stroke, CloseStroke, Fill, FillEvenOdd, FillStroke, FillStrokeEvenOdd, CloseFillStroke,
                     CloseFillStrokeEvenOdd, None };
  void OpPaint(Paint Kind);
  void OpClip(TPDFFillMode Mode);
  void OpLineWidth();
  void OpDash();
  void ApplyStrokeState();
  void ApplyFillState(TPDFFillMode Mode);

  // ---- Colour, patterns, shadings, graphics-state dictionaries (content_run_colour.cpp)
  std::string ResolveColorSpace(std::string_view Operand);
  void OpColorSpace(bool Fill);
  void OpSetColor(bool Fill, bool WithPattern);
  void OpDeviceColor(bool Fill, const char* Designator);
  void SetFillColorFromOperands();
  void SetStrokeColorFromOperands();
  // Sets the colour of Designator from the operands: Color, the CMYK record
  // (null: not kept), the pattern slot; false when nothing was set.
  void ColorFromOperands(const std::string& Designator, TColor& Color, TPDFCMYKColor* CMYK, TZJQPattern*& Pattern,
                         bool Fill);
  TZJQPattern* FindPattern(std::string_view Name);
  // The pattern handed to the canvas for Pattern: a tiling pattern becomes
  // one whose tile image is rendered for the device matrix of the run and
  // whose matrix places it exactly; null when it paints nothing.
  TZJQPattern* DevicePattern(TZJQPattern& Pattern);
  // Whether a tiling pattern can be painted: its dictionary gives a tiling
  // type, a paint type of 1 or 2, a bounding box and both steps, and its
  // cell is not being drawn already (a cell that fills with its own
  // pattern). One that cannot be painted paints nothing.
  bool TilingPaintable(const TZJQPattern& Pattern) const;
  // Fills the current path with a tiling pattern whose cells on the page
  // are few by running the cell's content once per cell, clipped to the
  // path and the cell; false (nothing done) when the cells are many.
  bool FillWithCells(TPDFFillMode Mode);
  // Fills with a shading that has a bounding box: the clip is narrowed to
  // the current path (when PathMode is given; else the shading fills the
  // whole clip, as sh does) and to the box, filled, and restored. False
  // (nothing done) when the fill is no shading with a box.
  bool FillShadingInBox(const TPDFFillMode* PathMode);
  // Narrows the clip to the bounding box of the fill's shading; false
  // (nothing done) when the fill is no shading with a box. The caller
  // restores the clip.
  bool ClipToShadingBox();
  void OpShading();
  void ApplyExtGState(std::string_view Name);

  // ---- Text state and text showing (content_run_text.cpp)
  void OpText(std::string_view Op);
  void SelectTextFont();
  void ShowGlyphs();
  void NextLine();
  struct TTextShow;
  TPDFFontCollection* Fonts() const;
  // The font current when the run starts (a form or glyph procedure shows
  // text in the font of its caller until it selects one).
  void InheritTextFont();
  void ShowSimpleBytes(TTextShow& S, std::string_view Bytes);
  void ShowCompositeBytes(TTextShow& S, std::string_view Bytes);
  void DrawGlyph(TTextShow& S, double RX, double RY, std::string_view Name);
  // Paints an upright glyph whose origin lies at device (X, Y) (Y on a
  // whole pixel row, X on a quarter pixel; Mat snapped there) from the
  // document's mask of it, made on first use. False when the glyph is to
  // be drawn as a path.
  bool PlaceGlyphMask(TTextShow& S, double RX, double RY, const TPDFXForm& Mat, double X, double Y,
                      std::string_view Name);
  void RunType3Glyph(TTextShow& S, double RX, double RY, std::string_view Name);
  void PaintText(TTextShow& S);
  // ET: the glyphs shown in a clipping render mode since BT become the clip.
  void EndText();

  // ---- XObjects and inline images (content_run_xobject.cpp)
  void PaintXObject(std::string_view Name);
  void PaintForm(TPDFStream* Stream, TPDFIndRef* Ref);
  void PaintImage(TPDFStream* Stream, TPDFIndRef* Ref);
  void DrawImage(TPDFRenderImage& Image);
  void InlineImage();

  // ---- Marked content (content_run_marked.cpp)
  void BeginMarkedContent(std::string_view Tag, std::string_view Properties);
  void EndMarkedContent();
  bool IsOCMDVisible(TPDFDictionary* Membership) const;
  // The visibility an optional content group (by its reference) has in the
  // renderer's list: true unless an entry of the same reference hides it.
  bool IsGroupShown(TPDFIndRef* Group) const;

  // ---- Annotations (content_run_annots.cpp)
  // Draws the page's annotations: Pass 1 the Highlight annotations (before
  // the content), Pass 0 the others (after it).
  void DrawAnnotations(int Pass);
  // Draws one annotation (Ref its reference); raises EPDFRenderError for an
  // entry that cannot be read as what it must be.
  void DrawAnnotation(TPDFDictionary* Annot, TPDFIndRef* Ref);
  void DrawAppearance(TPDFDictionary* Annot, const double* Rect);
  void DrawLinkBorder(TPDFDictionary* Annot, const double* Rect);
  void DrawBuiltInStamp(TPDFDictionary* Annot, const double* Rect);

  TPDFRenderer& R;
  TPDFRenderCanvas& FCanvas;
  TPDFObject* FSource;
  std::string_view FGlyphProc;
  TPDFIndRef* FContainerRef;

  TPDFDictionary* FResources = nullptr;
  std::shared_ptr<const std::string> FContentHolder;  // keeps the content text alive
  std::string FOwnContent;
  TPDFContentTokenizer FTokens{std::string_view()};

  std::vector<std::string_view> FOperands;
  std::vector<TPDFGraphicsState> FStates;
  size_t FIgnoredSaves = 0;  // q beyond kMaxStateDepth, not yet restored
  TPDFGraphicsState FState;
  // The matrix pattern space is based on: the current transformation at
  // the start of the run.
  TPDFXForm FPatternBase = IdentityXForm();
  bool FPathOpen = false;
  bool FVisible = true;
  std::vector<bool> FVisibility;  // the marked-content stack
  int32_t FArrayCount = 0;
  // The run's current font: selected by Tf, by a graphics-state Font and
  // by Q; a nested run starts with its caller's.
  TPDFFontCollectionData* FFont = nullptr;
  // Device outlines of the glyphs shown in render modes 4 to 7 since BT.
  std::vector<TPDFGenericShapeCommand> FTextClip;
  bool FTextClipUsed = false;
  bool FUncolouredGlyph = false;
  std::string FICCMemo;
  int32_t FICCMemoObject = -1;
  int32_t FHighestProgress = -1;
  // The first annotation of this run that could not be drawn, reported
  // when the run ends without an error of its own.
  std::string FAnnotError;
  // The built-in stamp drawings made for this run, by name.
  std::vector<std::pair<std::string, TPDFString*>> FStampTexts;
};

}  // namespace pdf
