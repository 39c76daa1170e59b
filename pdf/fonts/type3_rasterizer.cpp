/*
 * Loads a Type 3 font's FontMatrix and glyph procedures from a PDF dictionary, finds glyphs by
 * exact name, and draws a procedure with a small content interpreter. LoadFromPDFDict fills
 * FCharNames and FCharProcs together and sorts FCharNames by name, so it must run before Find,
 * HasCharProc, GetCharProc or RenderToCanvas. RenderToCanvas splits the procedure into tokens with
 * TGlyphTokenReader and stacks operands until an operator pops them. Inline images it decodes stay
 * in FImages across calls, so a glyph drawn again skips parsing its image. EnterGlyph and
 * LeaveGlyph share a depth counter that never goes above one.
 */
#include "pdf/fonts/type3_rasterizer.h"

#include <algorithm>

#include "pdf/canvas/picasso.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_inline_image.h"

namespace pdf {

namespace {

// NUL, tab, line feed, form feed, carriage return and space.
bool IsWhiteSpace(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// The token reader of the reduced interpreter. Tokens keep their brackets.
class TGlyphTokenReader {
 public:
  explicit TGlyphTokenReader(std::string_view Text) : FText(Text) {}

  // The next token; empty at the end.
  std::string_view Next() {
    while (FPos < FText.size() && IsWhiteSpace(FText[FPos])) ++FPos;
    // An empty view marks the end of the text; RenderToCanvas stops its loop on it.
    if (FPos >= FText.size()) return {};
    const size_t start = FPos;
    const char c = FText[start];
    // A lone last character is a token of its own, whatever it is, so a trailing "(" or "<" never
    // starts a scan.
    if (start + 1 == FText.size()) {
      ++FPos;
    } else if (c == '(') {
      // Depth counts nested parentheses, and a backslash skips the next character, so "\)" does
      // not close. For "(a(b)c)" depth runs 1, 2, 1, 0 and the token ends at the last ")". An
      // unclosed string runs to the end of the text.
      int depth = 0;
      while (FPos < FText.size()) {
        const char d = FText[FPos++];
        if (d == '\\') {
          // This step can pass the end of the text; the clamp below pulls it back.
          ++FPos;
        } else if (d == '(') {
          ++depth;
        } else if (d == ')' && --depth == 0) {
          break;
        }
      }
    } else if (c == '<') {
      // The token runs to the first '>' after the '<', or to the end when there is none.
      const size_t end = FText.find('>', start + 1);
      FPos = end == std::string_view::npos ? FText.size() : end + 1;
    } else if (c == '\'' || c == '[' || c == ']') {
      ++FPos;
    } else {
      // The first character is always taken, so "/W/H" yields "/W" and then "/H". Reading stops at
      // whitespace or at one of ( / < [ ]; ')' and '>' do not stop it.
      ++FPos;
      while (FPos < FText.size() && !IsWhiteSpace(FText[FPos]) && FText[FPos] != '(' && FText[FPos] != '/' &&
             FText[FPos] != '<' && FText[FPos] != '[' && FText[FPos] != ']')
        ++FPos;
    }
    // Needed because a backslash at the end of a string moves FPos past the text.
    FPos = std::min(FPos, FText.size());
    return FText.substr(start, FPos - start);
  }

  size_t Position() const { return FPos; }
  void SetPosition(size_t Pos) { FPos = std::min(Pos, FText.size()); }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

}  // namespace

TPDFType3Rasterizer::TPDFType3Rasterizer() = default;
TPDFType3Rasterizer::~TPDFType3Rasterizer() = default;

// All state is reset before any check, so a failed load leaves no glyphs from an earlier load, and
// FDict holds even a null Dict.
bool TPDFType3Rasterizer::LoadFromPDFDict(TPDFDictionary* Dict) {
  FDict = Dict;
  FontMatrix = IdentityXForm();
  FCharNames.clear();
  FCharProcs.clear();
  FImages.clear();
  if (Dict == nullptr) return false;
  if (const auto* matrix = PDFObjAs<TPDFArray>(FHooks.Resolve(Dict->FindValueByKeyName("FontMatrix")))) {
    // Only a six-element array is read, and a non-numeric element keeps its identity entry: [0.01
    // 0 /x 0.01 5 6] leaves eM21 at 0.
    if (matrix->Count() == 6) {
      double* entries[6] = {&FontMatrix.eM11, &FontMatrix.eM12, &FontMatrix.eM21,
                            &FontMatrix.eM22, &FontMatrix.eDx,  &FontMatrix.eDy};
      for (int k = 0; k < 6; ++k) {
        if (const auto* number = PDFObjAs<TPDFNumeric>(matrix->GetItem(k))) *entries[k] = number->AsDouble();
      }
    }
  }
  const auto* procs = PDFObjAs<TPDFDictionary>(FHooks.Resolve(Dict->FindValueByKeyName("CharProcs")));
  if (procs == nullptr) return false;
  for (const TPDFEntry& entry : procs->Entries()) {
    if (entry.Key == nullptr) continue;
    // The index is taken before the push_back below, so it is the position this entry's procedure
    // will have.
    FCharNames.emplace_back(entry.Key->Name(), static_cast<int>(FCharProcs.size()));
    // Only a procedure reached through a reference is read.
    const bool referenced = PDFObjAs<TPDFIndRef>(entry.Value) != nullptr;
    // A direct stream or any other value still records the name, so HasCharProc is true for it
    // while its text is empty.
    FCharProcs.push_back(referenced && PDFObjAs<TPDFStream>(FHooks.Resolve(entry.Value)) ? FHooks.DecodeStream(entry.Value)
                                                                                          : std::string());
  }
  // The stable sort keeps duplicate names in dictionary order, and the lower_bound in Find then
  // returns the first of them.
  std::stable_sort(FCharNames.begin(), FCharNames.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  return true;
}

int TPDFType3Rasterizer::Find(std::string_view CharName) const {
  const auto it = std::lower_bound(FCharNames.begin(), FCharNames.end(), CharName,
                                   [](const auto& Entry, std::string_view Name) { return Entry.first < Name; });
  // The comparison is exact and case-sensitive; the result is -1 when the name is absent.
  return it != FCharNames.end() && it->first == CharName ? it->second : -1;
}

bool TPDFType3Rasterizer::HasCharProc(std::string_view CharName) const { return Find(CharName) >= 0; }

std::string TPDFType3Rasterizer::GetCharProc(std::string_view CharName) const {
  const int index = Find(CharName);
  return index >= 0 ? FCharProcs[static_cast<size_t>(index)] : std::string();
}

bool TPDFType3Rasterizer::EnterGlyph() {
  // The depth never goes above one, so a second EnterGlyph fails until LeaveGlyph runs.
  if (FGlyphDepth > 0) return false;
  ++FGlyphDepth;
  return true;
}

void TPDFType3Rasterizer::LeaveGlyph() {
  // The guard keeps an unmatched LeaveGlyph from making the depth negative.
  if (FGlyphDepth > 0) --FGlyphDepth;
}

bool TPDFType3Rasterizer::RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                         std::string_view CharName, TPDFEncodingVector Enc) {
  // Each point is first moved by (RX, RY) and then mapped by Mat. With RX 10, RY 20 and Mat {0.5,
  // 0, 0, 0.5, 1, 2}, the point (100, 0) goes to (0.5·110+1, 0.5·20+2) = (56, 12).
  TPDFXForm glyph = MultiplyXForm(TPDFXForm{1, 0, 0, 1, RX, RY}, Mat);
  const int index = Find(CharName);
  // An unknown name returns before BeginPath, so the canvas gets no calls.
  if (index < 0) return false;
  const std::string& text = FCharProcs[static_cast<size_t>(index)];
  Canvas.BeginPath();
  std::vector<std::string_view> operands;
  // A missing operand reads as 0. Values come off the end, so the last operand pushed is the
  // operator's last parameter.
  const auto pop = [&]() -> double {
    if (operands.empty()) return 0;
    const double value = FastStrToFloat(operands.back());
    operands.pop_back();
    return value;
  };
  const auto map = [&](double X, double Y) { return TransformPoint(glyph, {X, Y}); };
  TGlyphTokenReader reader(text);
  for (std::string_view token = reader.Next(); !token.empty(); token = reader.Next()) {
    // The operand stack is never cleared after an operator, so tokens left unread, unknown
    // operators among them, stay for later pops.
    if (token == "m" || token == "l") {
      const double y = pop(), x = pop();
      const TPDFDoublePoint p = map(x, y);
      if (token == "m") {
        Canvas.MoveTo(p.X, p.Y);
      } else {
        Canvas.AddLineToPath(p.X, p.Y);
      }
    } else if (token == "c") {
      const double y3 = pop(), x3 = pop(), y2 = pop(), x2 = pop(), y1 = pop(), x1 = pop();
      const TPDFDoublePoint p1 = map(x1, y1), p2 = map(x2, y2), p3 = map(x3, y3);
      Canvas.AddBezierToPath(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
    } else if (token == "h") {
      Canvas.ClosePath();
    } else if (token == "f") {
      Canvas.FillPath();
    } else if (token == "cm") {
      const double f = pop(), e = pop(), d = pop(), c = pop(), b = pop(), a = pop();
      // The new matrix is applied before the current one. In the test, "2 0 0 2 10 0 cm" sends (5,
      // 0) to (20, 0).
      glyph = MultiplyXForm(TPDFXForm{a, b, c, d, e, f}, glyph);
    } else if (token == "BI") {
      // One decoder per image of the glyph, keyed by where its BI stands.
      const size_t at = reader.Position();
      std::string key(CharName);
      key += '@';
      key += std::to_string(at);
      auto* picasso = dynamic_cast<TPDFPicasso*>(&Canvas);
      const auto cached = FImages.find(key);
      if (cached != FImages.end()) {
        if (picasso != nullptr) cached->second.Decoder->Draw(*picasso, glyph, FillColor);
        // Jumping past the image data keeps its bytes from being read as operators, and the max
        // keeps the reader from moving backwards.
        reader.SetPosition(std::max(cached->second.ResumeAt, at));
        continue;
      }
      TPDFInlineImage image;
      // The position given to ParseInlineImage is one above the reader's offset, and the resume
      // point below subtracts that one again.
      int32_t pos = static_cast<int32_t>(at) + 1;
      const bool parsed = ParseInlineImage(text, pos, image, FHooks.OnFindObject, nullptr);
      // The resume point is never before the BI, so reading moves on even when parsing fails; a
      // failed image is not cached and is parsed again on the next draw.
      const size_t resume = std::max(at, static_cast<size_t>(std::max(pos - 1, 0)));
      if (parsed) {
        TCachedImage entry;
        entry.Decoder = std::make_unique<TPDFImageDecoder>();
        entry.Decoder->OnFindObject = FHooks.OnFindObject;
        entry.Decoder->OnDecrypt = FHooks.OnDecrypt;
        entry.Decoder->OnEncrypt = FHooks.OnEncrypt;
        entry.Decoder->LoadFromInlineImage(image, nullptr);
        entry.ResumeAt = resume;
        TPDFImageDecoder& decoder = *FImages.emplace(key, std::move(entry)).first->second.Decoder;
        // Only a TPDFPicasso canvas gets the image painted; other canvases get just the skip over
        // its data.
        if (picasso != nullptr) decoder.Draw(*picasso, glyph, FillColor);
      }
      reader.SetPosition(resume);
    } else {
      operands.push_back(token);
    }
  }
  // True whenever the glyph exists, whatever its procedure draws.
  return true;
}

}  // namespace pdf
