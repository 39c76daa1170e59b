#pragma once
// The seam between the interpreter and the image decoder: one decoded image
// (an image XObject or an inline image) that can be drawn onto a canvas
// through the current transformation, and a factory that decodes images.
//
// The factory in force is the engine's image decoder
// (image_decoder_factory.h) unless another one is registered.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/canvas/pdf_color_spaces.h"
#include "pdf/canvas/pdf_matrix.h"
#include "pdf/core/objects/pdf_objects.h"

namespace pdf {

class TPDFRenderCanvas;

// What a decoder needs to know besides the image itself.
struct TPDFImageLoadContext {
  TPDFColorManager* ColorManager = nullptr;
  TPDFFindObjectEvent OnFindObject;
  TPDFCryptStreamEvent OnDecrypt, OnEncrypt;
  TColor FillColor = 0;            // the fill colour when the image is loaded
  bool IgnoreICCProfiles = false;
  double HorizontalSize = 0, VerticalSize = 0;  // the image's extent on the page, inches
  // The device pixels the sides of the image's unit square span (0:
  // unknown); large images are decoded reduced towards this size.
  double DrawnWidth = 0, DrawnHeight = 0;
  // The ICC profile the last decoder of the run reported, handed on to the
  // next; a decoder updates it.
  std::string* ICCProfileMemo = nullptr;
  int32_t* ICCProfileMemoObject = nullptr;
};

class TPDFRenderImage {
 public:
  virtual ~TPDFRenderImage() = default;
  // The image could not be loaded; nothing is drawn.
  virtual bool LoadFailed() const = 0;
  // The memory the decoded image holds, for the image cache's limit.
  virtual uint64_t ImageDataSize() const = 0;
  // Draws the image onto the unit square of user space mapped by Mat;
  // stencil masks are painted in FillColor.
  virtual void Draw(TPDFRenderCanvas& Canvas, const TPDFXForm& Mat, TColor FillColor) = 0;
  // A stencil mask: paints the fill colour, or the canvas's fill pattern
  // when one is set.
  virtual bool IsStencil() const { return false; }
  // Whether the decoded pixels are fine enough to be drawn with the unit
  // square's sides spanning Width x Height device pixels (an image decoded
  // reduced for a smaller size is not).
  virtual bool ResolutionSuffices(double Width, double Height) const { return true; }
};

class TPDFRenderImageFactory {
 public:
  virtual ~TPDFRenderImageFactory() = default;
  // Decodes an image XObject (Ref its reference, may be null).
  virtual std::unique_ptr<TPDFRenderImage> LoadXObject(TPDFStream* Stream, TPDFIndRef* Ref,
                                                       const TPDFImageLoadContext& Context) = 0;
  // Reads an inline image whose "BI" ends before Position in Content; moves
  // Position past its "EI". Null when it cannot be read (Position then
  // says where the content goes on). Resources: the run's resources (named
  // colour spaces), Store: the object store for the image's dictionary.
  virtual std::unique_ptr<TPDFRenderImage> LoadInline(std::string_view Content, size_t& Position,
                                                      TPDFDictionary* Resources, TPDFObjectOwner* Store,
                                                      const TPDFImageLoadContext& Context) = 0;
};

// Registers the factory that new renderers use; null goes back to the
// image decoder.
void SetRenderImageFactory(std::shared_ptr<TPDFRenderImageFactory> Factory);
std::shared_ptr<TPDFRenderImageFactory> GetRenderImageFactory();

// Moves Position past the end of an inline image whose "BI" ends before
// Position: over its dictionary to "ID", one white-space byte, then its
// data up to an "EI" that stands alone (white space before, and white space
// or the end after); a /L or /Length entry is trusted when an "EI" follows
// at that length. At the end of the content when no "EI" is found.
void SkipInlineImage(std::string_view Content, size_t& Position);

}  // namespace pdf
