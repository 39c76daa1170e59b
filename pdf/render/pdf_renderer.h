#pragma once
// The renderer object: draws one page (or one pattern cell) into a bitmap.
//
// Render sizes the bitmap to the page's render box at the resolution (see
// page_setup.h), paints it white, builds the device matrix, puts a canvas on
// the bitmap and runs the content interpreter over the page. The renderer
// keeps what the interpreter makes while it draws, shared by every nested
// run (forms, pattern cells): colour-space objects, patterns, decoded
// images, decoded content streams, and the error text of the last run.
//
// Nested runs are bounded: a content source already running (a form that
// draws itself, a pattern whose cell uses the pattern) and nesting deeper
// than kMaxNesting end that run with an error text; the page goes on. The
// bound is shared with the renderers made for pattern tiles.
//
// A renderer is used by one thread at a time.

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/canvas/pdf_color_spaces.h"
#include "pdf/canvas/pdf_matrix.h"
#include "pdf/canvas/pdf_pattern.h"
#include "pdf/core/gdiplus_settings.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_font_collection_base.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/render/graphics_state.h"
#include "pdf/render/image_cache.h"
#include "pdf/render/page_setup.h"
#include "pdf/render/render_canvas.h"
#include "pdf/render/render_image.h"

namespace pdf {

// The output a renderer draws for; this system draws bitmaps only.
enum class TPDFRenderDest { rdBitmap };

// Nested runs in progress, shared by a renderer and the tile renderers it makes.
struct TPDFRunGuard {
  std::vector<const TPDFObject*> Active;  // sources of the runs in progress
  int TileDepth = 0;                      // tile renderers in progress
  uint64_t TileBytes = 0;                 // tile images made so far
  // Work left for the page: each token interpreted costs 1, an image one
  // more for every kPixelsPerToken pixels it covers on the page and, when
  // it is decoded, for every kPixelsPerToken pixels it holds. Forms that
  // draw each other many times over would otherwise multiply the work
  // without limit.
  int64_t Budget = 0;
};

class TPDFRenderer {
 public:
  static constexpr int kMaxNesting = 32;
  // Handles of objects passed around as integers start here.
  static constexpr int32_t kIntCastBase = 0x58000000;
  // Largest total of decoded content streams kept for reuse.
  static constexpr size_t kContentCacheBytes = 64u << 20;
  // Tile images are at most this many pixels a side; tiles inside tiles
  // are made to a depth of kMaxTileNesting, and one page makes at most
  // kMaxTileBytes of tile images (patterns beyond paint nothing).
  static constexpr double kMaxTileSide = 3000;
  static constexpr int kMaxTileNesting = 4;
  static constexpr uint64_t kMaxTileBytes = 512u << 20;
  // Work a page may take (see TPDFRunGuard::Budget); beyond it each run
  // ends with an error text.
  static constexpr int64_t kWorkBudget = 40'000'000;
  static constexpr int64_t kPixelsPerToken = 100;
  // What drawing an image through Mat costs (see TPDFRunGuard::Budget);
  // DecodedBytes is 0 for an image drawn from the cache.
  int64_t ImageCost(const TPDFXForm& Mat, uint64_t DecodedBytes) const;
  // Largest content text of one run (a Contents array joined).
  static constexpr size_t kMaxContentBytes = 256u << 20;

  explicit TPDFRenderer(TPDFFontCollectionBase* FontCollection);
  ~TPDFRenderer();
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;

  // Frees every cached colour space, pattern, decoded image and content.
  void ClearCachedResources();
  void AddInitialClip(double ClipLeft, double ClipTo, double ClipWidth, double ClipHeight);
  void ClearInitialClip() { FClipBBox = TZJQFloatRect{}; }

  // Draws FPageDict into FBitmap. Raises EPDFRenderError (or the canvas's
  // error) when the bitmap cannot be made; content errors only set FErrorDesc.
  void Render();
  // Draws a content source (a pattern cell stream; ContainerIR its
  // reference) stretched from the box onto a 32-bit bitmap with
  // premultiplied alpha at FDPI, without background: pixels not drawn stay
  // transparent. With Clip (the cell's
  // bounding box), the box is one period of a tiling: the content is
  // clipped to Clip, and drawn again where copies of the cell a few periods
  // away reach into the box.
  void RenderSource(TPDFObject* Source, TPDFIndRef* ContainerIR, double PageLeft, double PageBottom,
                    double PageWidth, double PageHeight, const TPDFBox* Clip = nullptr);
  // Renders a content source with a renderer of its own at exactly DPI into
  // Target (as RenderSource: 32-bit, premultiplied alpha), clipped
  // to Clip (source space) when given. False when the tile bounds forbid it.
  // Colour: for an uncoloured pattern cell, the colour it paints in. Every
  // tiling pattern cell is made here, at the resolution of the device
  // matrix it is painted with, and stays a bitmap the canvas paints from:
  // it is never encoded as an image file and decoded again.
  bool RenderTile(TPDFObject* Source, TPDFIndRef* ContainerIR, TBitmap& Target, double PageLeft,
                  double PageBottom, double PageWidth, double PageHeight, double DPI, const TPDFBox* Clip,
                  const TColor* Colour = nullptr);

  // The resolution of a tile image for a cell of PageWidth x PageHeight
  // points drawn at DPI.
  static double TileDPI(double PageWidth, double PageHeight, double DPI);
  // A 32-bit tile (premultiplied alpha) reduced to Width x Height pixels,
  // each the average of the area of Tile it covers. Width and Height are
  // at most the tile's own size.
  static TBitmap ReducedTile(const TBitmap& Tile, int Width, int Height);

  // Runs the interpreter over one content source on Canvas (the page
  // dictionary, a form or pattern stream, a string, or a Type 3 font
  // dictionary with GlyphProc as its content).
  void RenderContentStream(TPDFRenderCanvas& Canvas, TPDFObject* Source, std::string_view GlyphProc,
                           TPDFIndRef* ContainerRef);

  // Lookups.
  TPDFObject* FindObject(TPDFIndRef* Ref) const;
  TPDFObject* Resolve(TPDFObject* Obj) const;
  // Key's value in Dict or, when absent, up the /Parent chain (bounded,
  // cycles end it); null when nothing on the way has it.
  TPDFObject* FindInheritedValue(TPDFDictionary* Dict, std::string_view Key) const;
  // The page box of Key (CropBox falls back to MediaBox, the other boxes
  // to CropBox then MediaBox), corners normalised; false when there is
  // none or it is not an array of at least four numbers.
  bool GetPageBox(std::string_view Key, TPDFBox& Box) const;

  // Integer handles of objects: the same object always gets the same
  // handle; 0 for null.
  int32_t AddIntCast(void* Item);
  void* GetIntCast(int32_t Handle) const;

  // The decoded data of a content stream, kept for reuse while the cache
  // has room.
  std::shared_ptr<const std::string> DecodedContent(TPDFStream* Stream);

  // Settings and results.
  TBitmap FBitmap;
  double FDPI = 0;  // 0 is read as 1
  TPDFDictionary* FPageDict = nullptr;
  TPDFRenderDest FDestination = TPDFRenderDest::rdBitmap;
  TPDFObjectOwner* FStructure = nullptr;
  TPDFFontCollectionBase* FFontCol;
  TPDFFindObjectEvent FOnFindObject;
  TPDFCryptStreamEvent FOnDecrypt, FOnEncrypt;
  TGDIPlusSettings FGDIPlusSettings;
  std::unique_ptr<TPDFSimpleColorManager> FColorManager;
  int FMaxX = 0, FMaxY = 0;
  int32_t FCropType = 2;
  TZJQOCGStateList FOCGStateList;
  bool FDrawingAnnot = false;
  TZJQFloatRect FClipBBox;
  std::string FErrorDesc;

  // Interpreter state shared by the runs of one render.
  TPDFXForm CanvasMat = IdentityXForm();
  TPDFXForm StartMatrix = IdentityXForm();
  TPDFDictionary* ParentResources = nullptr;
  TPDFGraphicsState FInitialState;
  bool FUseInitialState = false;
  // The next run draws an uncoloured pattern cell: its own colour
  // operators are ignored (it paints in the colour its state starts with).
  bool FUncolouredNext = false;
  // Set on a tile renderer for an uncoloured pattern: the colour its cell
  // is painted in.
  bool FHasTileColour = false;
  TColor FTileColour = 0;
  // Receives render progress (message, data, 2000 + percent) while
  // FGDIPlusSettings.ProgressWindow is not 0.
  std::function<void(int32_t Message, int32_t Data, int32_t Percent)> FOnProgress;

  // Caches.
  std::vector<std::unique_ptr<TPDFSeparationColorSpace>> FSeparationColors;
  std::vector<std::unique_ptr<TPDFLabColorSpace>> FLabColors;
  std::vector<std::unique_ptr<TPDFDeviceNColorSpace>> FDeviceNColors;
  std::vector<std::unique_ptr<TPDFIndexedColorSpace>> FIndexedColors;
  std::vector<std::unique_ptr<TZJQPattern>> FPatterns;
  // Designators of the colour-space arrays already resolved.
  std::unordered_map<const TPDFArray*, std::string> FColorSpaceDesignators;
  // Patterns by their source dictionary.
  std::unordered_map<const TPDFDictionary*, TZJQPattern*> FPatternsBySource;
  // Tiling patterns as the canvas paints them: for a pattern and the matrix
  // from its space to the device, a pattern whose tile image and matrix
  // place the cells exactly (see TPDFContentRun::DevicePattern).
  struct TDevicePatternKey {
    const TZJQPattern* Pattern;
    double M[6];
    TColor Colour;  // of an uncoloured pattern, else 0
    bool operator==(const TDevicePatternKey& O) const {
      return Pattern == O.Pattern && std::equal(M, M + 6, O.M) && Colour == O.Colour;
    }
  };
  struct TDevicePatternHash {
    size_t operator()(const TDevicePatternKey& K) const {
      size_t h = std::hash<const void*>()(K.Pattern);
      for (double v : K.M) h = h * 1000003u ^ std::hash<double>()(v);
      return h * 1000003u ^ K.Colour;
    }
  };
  std::unordered_map<TDevicePatternKey, TZJQPattern*, TDevicePatternHash> FDevicePatterns;
  // The stream and reference of each tiling pattern made from a stream.
  std::unordered_map<const TZJQPattern*, std::pair<TPDFStream*, TPDFIndRef*>> FPatternStreams;
  // Objects the renderer makes for itself (dictionaries of device patterns).
  std::unique_ptr<TPDFStructure> FScratch;
  // The page height the canvas was given (points), which it places tiles by.
  double FCanvasPageHeight = 0;
  TPDFImageCache FImageCache;
  // Makes the decoders of images; the default draws nothing until an image
  // library is linked (see render_image.h).
  std::shared_ptr<TPDFRenderImageFactory> FImageFactory;

  // Nesting of runs.
  std::shared_ptr<TPDFRunGuard> FRunGuard = NewRunGuard();
  static std::shared_ptr<TPDFRunGuard> NewRunGuard() {
    auto guard = std::make_shared<TPDFRunGuard>();
    guard->Budget = kWorkBudget;
    return guard;
  }

 private:
  void DrawWithCanvas(const TPDFPageSetup& Setup, TPDFObject* Source, TPDFIndRef* ContainerRef, const TPDFBox* Clip);
  // Starts the next run in the tile colour of an uncoloured pattern cell.
  void PrepareTileColour();

  std::vector<void*> FIntCasts;
  std::unordered_map<void*, int32_t> FIntCastIndex;
  std::unordered_map<const TPDFStream*, std::shared_ptr<const std::string>> FContentCache;
  size_t FContentCacheBytes = 0;
};

}  // namespace pdf
