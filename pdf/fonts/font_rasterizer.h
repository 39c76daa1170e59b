// The common base of the glyph rasterizers, and the hooks through which the
// fonts layer resolves references and decodes streams of a document.
//
// A rasterizer draws the glyphs of one font: the text showing hands it a
// glyph name, an offset (RX, RY) in glyph space and the matrix Mat from glyph
// space to device space, and the rasterizer adds the glyph's outline to the
// canvas's current path (moves, lines, curves and closes only: the text
// showing paints, strokes or clips the collected path itself).
//
// Glyph space: 1000 units per em for every rasterizer whose
// FontMatrixScaling() is 1. A point p of the outline ends up on the device
// at Mat(G(p) + (gx RX, gy RY)), where G is the rasterizer's own glyph
// matrix when it has one (the scaled FontMatrix of a PostScript font), else
// identity, and gx, gy are G's x and y scales (its skew does not move the
// offset).
//
// Glyph names the text showing hands over:
//   - a simple font: the record's Encoding entry of the code ("A", "a12",
//     "uni20AC", "U+0041" for the Symbol names, "CID:65" for the codes of a
//     symbolic TrueType font);
//   - a composite font: "GID:" followed by the decimal glyph or CID number.
//
// A rasterizer is used by one thread at a time; its caches only grow.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/canvas/generic_canvas.h"
#include "pdf/canvas/pdf_matrix.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/text/pdf_encoding.h"

namespace pdf {

// Decrypts (before decoding) or re-encrypts (after) a stream's data in place:
// (Source, Ref). The same type as the colour spaces' hook.
using TPDFCryptStreamEvent = std::function<void(TPDFStream* Source, TPDFIndRef* Ref)>;

// The three hooks of a font collection, handed on to the rasterizers the
// analysis makes. All optional.
struct TPDFFontHooks {
  TPDFFindObjectEvent OnFindObject;  // resolves references; TPDFIndRef::Obj when unset
  TPDFCryptStreamEvent OnDecrypt;    // called before a referenced stream is decoded
  TPDFCryptStreamEvent OnEncrypt;    // called after, to undo OnDecrypt

  // Obj itself, or the object a reference names (through OnFindObject when
  // set, else TPDFIndRef::Obj); null stays null.
  TPDFObject* Resolve(TPDFObject* Obj) const;
  // The decoded data of a stream given directly or through a reference. A
  // stream reached through a reference is decoded between OnDecrypt and
  // OnEncrypt; filter parameters are resolved through OnFindObject. Empty
  // when Obj is no stream.
  std::string DecodeStream(TPDFObject* StreamOrRef) const;
};

// What a rasterizer is, for the text showing's choices and for diagnostics.
enum class TPDFRasterizerKind {
  rkTrueType,        // outlines of a TrueType program (embedded, or an installed font read whole)
  rkSystemTrueType,  // outlines of an installed font per character code (CJK substitutes)
  rkType1,           // Type 1, CFF and OpenType-CFF programs
  rkType3            // glyph procedures of a Type 3 font
};

// A short name of a kind: "TrueType", "SystemTrueType", "Type1", "Type3".
const char* RasterizerKindName(TPDFRasterizerKind Kind);

class TPDFFontRasterizer {
 public:
  TPDFFontRasterizer() = default;
  virtual ~TPDFFontRasterizer() = default;
  TPDFFontRasterizer(const TPDFFontRasterizer&) = delete;
  TPDFFontRasterizer& operator=(const TPDFFontRasterizer&) = delete;

  // Adds the outline of the glyph CharName, mapped by the rasterizer's
  // glyph matrix, moved by (RX, RY) in glyph units and mapped by Mat, to
  // the canvas's current path. True when the font has the glyph (the TrueType
  // rasterizer also answers true for a name no rule resolves, drawing
  // nothing). Enc is the record's Enc (always peStandard); rasterizers may
  // ignore it.
  virtual bool RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                              std::string_view CharName, TPDFEncodingVector Enc) = 0;

  // The ratio between the font's glyph units and 1/1000 of text space: 1.0
  // for a font whose FontMatrix is the usual 0.001 scale. The text showing
  // divides widths and TJ adjustments by it.
  virtual double FontMatrixScaling() const = 0;

  virtual TPDFRasterizerKind Kind() const = 0;

  // Whether the offset (RX, RY) moves the glyph by Mat's scales of it and
  // nothing else (the rasterizer's own glyph matrix has unit scales), so
  // that a glyph drawn at one offset is the same outline as at another,
  // moved. The text showing keeps glyph masks only for such rasterizers.
  virtual bool OffsetsMoveByMatrix() const { return true; }

  // The installed family the rasterizer draws with (UTF-8), empty for a font
  // program embedded in the document. For diagnostics.
  virtual std::string SystemFamily() const { return {}; }

  const TPDFFontHooks& Hooks() const { return FHooks; }
  void SetHooks(TPDFFontHooks Value) { FHooks = std::move(Value); }

  // The text rendering mode of the text being shown; written by the text
  // showing before each string.
  int RenderingMode = 0;

 protected:
  TPDFFontHooks FHooks;
};

}  // namespace pdf
