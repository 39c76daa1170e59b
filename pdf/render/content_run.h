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
#include <vector>

#include "pdf/core/objects/pdf_objects.h"
#include "pdf/render/content_tokenizer.h"
#include "pdf/render/graphics_state.h"
#include "pdf/render/render_canvas.h"

namespace pdf {

class TPDFRenderer;
class TPDFRenderImage;
class TZJQPattern;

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
  // Fills the current path with a tiling pattern whose cells on the page
  // are few by running the cell's content once per cell, clipped to the
  // path and the cell; false (nothing done) when the cells are many.
  bool FillWithCells(TPDFFillMode Mode);
  void OpShading();
  void ApplyExtGState(std::string_view Name);

  // ---- Text state (content_run_text.cpp)
  void OpText(std::string_view Op);
  void SelectTextFont();
  void ShowGlyphs();
  void NextLine();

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
  bool FUncolouredGlyph = false;
  std::string FICCMemo;
  int32_t FICCMemoObject = -1;
  int32_t FHighestProgress = -1;
};

}  // namespace pdf
