// The image decoder's life cycle and loading: the image dictionary (or the
// parsed inline image), the colour space, the masks and the filter chain,
// ending in the dispatch to the sample conversion or a codec.
#include "pdf/images/pdf_image_decoder.h"

#include <algorithm>
#include <cmath>

#include "pdf/canvas/gfx/image.h"
#include "pdf/canvas/pdf_object_reading.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/core/filters/pdf_filters.h"
#include "pdf/core/filters/pdf_lzw.h"
#include "pdf/core/objects/pdf_parser.h"
#include "pdf/images/pdf_image_pixels.h"

namespace pdf {

namespace {

// Lookup tables longer than this are cut (256 entries of 32 colorants at most).
constexpr size_t kMaxLookupTable = 256 * 32;
// DeviceN spaces with more colorants than this draw no samples.
constexpr int kMaxColorants = 32;
// Colour-key arrays longer than this are cut (16 pairs).
constexpr size_t kMaxMaskColors = 32;

// Codecs that finish a filter chain. None means the samples come out raw and go to
// ConvertRawSamples.
enum class TCodec { None, DCT, CCITT, JBIG2, JPX };

// Maps both the full and the abbreviated filter names to their codec. Every other name, including
// FlateDecode and the empty name, gives None.
TCodec CodecOfFilter(const std::string& Name) {
  if (Name == "DCTDecode" || Name == "DCT" || Name == "JPEGDecode") return TCodec::DCT;
  if (Name == "CCITTFaxDecode" || Name == "CCF") return TCodec::CCITT;
  if (Name == "JBIG2Decode") return TCodec::JBIG2;
  if (Name == "JPXDecode") return TCodec::JPX;
  return TCodec::None;
}

// The text with the slashes of its names removed; the bytes of literal and
// hex strings (an inline lookup table) stay as they are.
std::string WithoutNameSlashes(const std::string& Text) {
  // Tracks whether the scan is inside a literal string (depth counts nested parentheses) or a hex
  // string. Slashes are dropped only outside both. Example: "[ /Indexed /DeviceRGB 1 <...> ]"
  // becomes "[ Indexed DeviceRGB 1 <...> ]".
  std::string out;
  int depth = 0;
  bool hex = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (depth > 0) {
      out += c;
      // An escaped byte is copied together with its backslash and skipped, so "\)" neither closes
      // nor opens a level.
      if (c == '\\' && i + 1 < Text.size()) {
        out += Text[++i];
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
      continue;
    }
    if (hex) {
      out += c;
      // A hex string ends at its first '>'; the '>' itself is still copied.
      hex = c != '>';
      continue;
    }
    // The opening '(' or '<' falls through and is copied by the next line.
    if (c == '(') depth = 1;
    if (c == '<') hex = true;
    if (c != '/') out += c;
  }
  return out;
}

}  // namespace

// Starts with a manager of its own, so ColorManager() has something to return before any
// SetColorManager call.
TPDFImageDecoder::TPDFImageDecoder()
    : FOwnColorManager(std::make_unique<TPDFSimpleColorManager>()), FColorManager(FOwnColorManager.get()) {
  InitGDIPlusSettings(FGDIPlusSettings);
}

TPDFImageDecoder::~TPDFImageDecoder() = default;

// The pointer is switched before the owned manager is freed. A null argument returns early, so
// FColorManager never becomes null.
void TPDFImageDecoder::SetColorManager(TPDFColorManager* NewColorManager) {
  if (!NewColorManager) return;
  FColorManager = NewColorManager;
  FOwnColorManager.reset();
}

TPDFObject* TPDFImageDecoder::FindObject(TPDFIndRef* IndRef) const {
  if (!IndRef) return nullptr;
  if (OnFindObject) return OnFindObject(IndRef);
  return IndRef->Obj();
}

// Example: "[ 1 0 ]" gives true, while "[ 0 1 ]" and an empty or one-number text give false.
bool TPDFImageDecoder::DecodeInverted(const std::string& DecodeText) {
  const std::vector<double> v = NumbersOfArrayText(DecodeText);
  return v.size() >= 2 && v[0] == 1 && v[1] == 0;
}

// ---------------------------------------------------------------------------
// Loading

void TPDFImageDecoder::LoadFromPDFStream(TPDFStream* Source) {
  FSource = Source;
  // The owner is used later by DecodeImageData to resolve references in the filter and parameter
  // text.
  FParentStructure = Source ? Source->Owner() : nullptr;
  ReadImageDictionary();
}

// The order matters. The masks are read before DecodeImageData, because the surface-format fast
// path and the colour-key rule in ReduceToDrawnSize depend on FMaskType.
void TPDFImageDecoder::ReadImageDictionary() {
  if (!FSource || !FSource->Dictionary()) return;
  TPDFDictionary* dict = FSource->Dictionary();
  // Follows indirect references through OnFindObject before the type checks below.
  auto resolved = [&](std::string_view key) { return ResolvePDFObject(dict->FindValueByKeyName(key), OnFindObject); };

  const auto* width = PDFObjAs<TPDFNumeric>(resolved("Width"));
  const auto* height = PDFObjAs<TPDFNumeric>(resolved("Height"));
  // A missing or non-numeric size becomes 0, which CheckImageSize later rejects without setting
  // LoadException.
  FWidth = width ? width->AsInteger() : 0;
  FHeight = height ? height->AsInteger() : 0;

  TPDFObject* decode = resolved("Decode");
  FDecode = PDFObjAs<TPDFArray>(decode) ? decode->Output() : std::string();

  TPDFObject* parms = resolved("DecodeParms");
  // A single parameter dictionary is wrapped as a one-element array text, so DecodeImageData can
  // index the parameters by filter position in either case.
  if (PDFObjAs<TPDFDictionary>(parms))
    FDecodeParms = "[ " + parms->Output() + " ]";
  else if (PDFObjAs<TPDFArray>(parms))
    FDecodeParms = parms->Output();
  else
    FDecodeParms.clear();

  FColorSpace = ReadImageColorSpace(resolved("ColorSpace"), 0);

  const auto* bpc = PDFObjAs<TPDFNumeric>(resolved("BitsPerComponent"));
  FBitsPerComponent = bpc ? bpc->AsInteger() : 0;

  const auto* imageMask = PDFObjAs<TPDFBoolean>(dict->FindValueByKeyName("ImageMask"));
  if (imageMask && imageMask->AsBoolean()) {
    // A stencil without BitsPerComponent is read as 1 bit per sample.
    if (FBitsPerComponent == 0) FBitsPerComponent = 1;
    if (FChildMask) {
      // A mask image read for another image: the areas to paint come out white.
      FColorSpace = "DeviceGray";
      // An already inverted Decode is cleared rather than inverted twice, so both the default and
      // [1 0] end up flipped.
      FDecode = DecodeInverted(FDecode) ? std::string() : std::string("[ 1 0 ]");
    } else {
      FMaskType = TPDFMaskType::mtStencil;
    }
  }

  TPDFObject* filter = resolved("Filter");
  FFilter = filter ? filter->Output() : std::string();

  // These are the still-encoded stream bytes. DecodeImageData replaces them step by step with each
  // filter's output.
  FImageData = FSource->Stream();

  if (const auto* interpolate = PDFObjAs<TPDFBoolean>(resolved("Interpolate")))
    FInterpolate = interpolate->AsBoolean();

  // A soft mask that cannot be decoded leaves /Mask to be read.
  bool maskFailed = false;
  // An SMask takes precedence. /Mask is tried only while the type is still None, and neither is
  // read for a child mask or a stencil. A missing key counts as no failure, because ReadMask
  // returns true for it.
  if (!FChildMask) {
    if (FMaskType == TPDFMaskType::mtNone && !ReadMask(dict->FindValueByKeyName("SMask"), TPDFMaskType::mtSoft))
      maskFailed = true;
    if (FMaskType == TPDFMaskType::mtNone && !ReadMask(dict->FindValueByKeyName("Mask"), TPDFMaskType::mtExplicit))
      maskFailed = true;
  }
  // A failed SMask is forgiven only when /Mask then sets a mask type. Otherwise, for example with
  // a broken SMask and no /Mask, the image is invalid.
  if (maskFailed && FMaskType == TPDFMaskType::mtNone) {
    // Drawn without its mask the image would cover what the mask keeps clear.
    FValidImage = false;
    DropImageData();
    return;
  }

  // The samples are decoded first and then reduced to the drawn size; the reduction needs FBitmap
  // to exist.
  DecodeImageData();
  ReduceToDrawnSize();
}

// Returns true for anything that is not a mask stream (a missing key, or a non-stream SMask), so
// only a stream that fails to decode counts as a failure.
bool TPDFImageDecoder::ReadMask(TPDFObject* Value, TPDFMaskType Kind) {
  auto* ref = PDFObjAs<TPDFIndRef>(Value);
  TPDFObject* obj = ref ? FindObject(ref) : Value;
  if (auto* stream = PDFObjAs<TPDFStream>(obj)) {
    // The child shares the hooks and the colour manager. As a child mask it reads no masks of its
    // own and turns an ImageMask into grey.
    TPDFImageDecoder child;
    child.OnFindObject = OnFindObject;
    child.OnDecrypt = OnDecrypt;
    child.OnEncrypt = OnEncrypt;
    child.SetColorManager(FColorManager);
    child.IgnoreICCProfiles = true;  // a mask's samples are alpha values, not colours
    child.FChildMask = true;
    // The mask covers the image's square: it is drawn at the same size.
    child.SetDrawnSize(FDrawnWidth, FDrawnHeight);
    if (!(FDrawnWidth > 0 && FDrawnHeight > 0)) BoundUndrawnMask(child, stream->Dictionary());
    // Only streams reached through a reference are passed to the hooks, and OnEncrypt is called
    // after the load to pair with OnDecrypt.
    if (ref && OnDecrypt) OnDecrypt(stream, ref);
    child.LoadFromPDFStream(stream);
    if (ref && OnEncrypt) OnEncrypt(stream, ref);
    if (!child.FValidImage || !child.FBitmap || child.FBitmap->Empty()) {
      FLoadException = FLoadException || child.FLoadException;
      return false;
    }
    // The child's pixels move into this decoder. Its Decode text is kept for the drawing step.
    FMaskBitmap = std::move(child.FBitmap);
    FMaskDecode = child.FDecode;
    FReduced = FReduced || child.FReduced;
    FMaskType = Kind;
    return true;
  }
  if (Kind != TPDFMaskType::mtExplicit) return true;
  if (auto* array = PDFObjAs<TPDFArray>(obj)) {
    FMaskColor.clear();
    // At most 32 numbers are read, and a non-numeric entry reads as 0.
    const int count = std::min<int>(array->Count(), int(kMaxMaskColors));
    for (int i = 0; i < count; ++i) {
      const auto* n = PDFObjAs<TPDFNumeric>(array->GetItem(i));
      FMaskColor.push_back(n ? n->AsDouble() : 0.0);
    }
    // Each pair is ordered low to high, and an odd last number is left unpaired. Example: [200 100
    // 5 9] becomes [100 200 5 9].
    for (size_t i = 0; i + 1 < FMaskColor.size(); i += 2)
      if (FMaskColor[i] > FMaskColor[i + 1]) std::swap(FMaskColor[i], FMaskColor[i + 1]);
    FMaskType = TPDFMaskType::mtColorKey;
  }
  return true;
}

void TPDFImageDecoder::BoundUndrawnMask(TPDFImageDecoder& Mask, TPDFDictionary* MaskDict) const {
  const int64_t mw = ReadInteger(MaskDict, "Width", 0, OnFindObject);
  const int64_t mh = ReadInteger(MaskDict, "Height", 0, OnFindObject);
  // Invalid mask sides return early, which also keeps the sizes positive for the arithmetic below.
  if (mw <= 0 || mh <= 0 || mw > TBitmap::kMaxSide || mh > TBitmap::kMaxSide) return;  // refused by the load
  // The composed image is as large as the larger of the image side and the mask side, on each
  // axis.
  if (std::max<int64_t>(mw, FWidth) * std::max<int64_t>(mh, FHeight) <= kMaxUndrawnMaskPixels) return;
  // One whole factor for both sides that brings the mask to the budget,
  // lowered on a side where it would take the mask below the image.
  const auto budget = int64_t(std::ceil(std::sqrt(double(mw * mh) / double(kMaxUndrawnMaskPixels))));
  auto factor = [&](int64_t Side, int64_t ImageSide) {
    // An image side of 0 leaves the budget as the only bound; the result is never below 1.
    return std::max<int64_t>(1, std::min(budget, ImageSide > 0 ? Side / ImageSide : budget));
  };
  // A size drawn of Side / (factor + 1/2) makes the mask's decoder reduce by
  // exactly the factor (it takes the whole part of Side / size drawn).
  Mask.SetDrawnSize(double(mw) / (double(factor(mw, FWidth)) + 0.5), double(mh) / (double(factor(mh, FHeight)) + 0.5));
}

// A plain name is returned unchanged. Arrays map to device names or to a special space whose
// converter is stored in a field. Depth is 0 at the top and guards the Indexed recursion. Unknown
// families give the empty string.
std::string TPDFImageDecoder::ReadImageColorSpace(TPDFObject* Obj, int Depth) {
  if (auto* name = PDFObjAs<TPDFName>(Obj)) return name->Name();
  auto* array = PDFObjAs<TPDFArray>(Obj);
  if (!array) return std::string();
  const auto* family = PDFObjAs<TPDFName>(ResolvePDFObject(array->GetItem(0), OnFindObject));
  if (!family) return std::string();
  const std::string& n = family->Name();
  if (n == "DeviceGray" || n == "CalGray") return "DeviceGray";
  if (n == "DeviceRGB" || n == "CalRGB") return "DeviceRGB";
  if (n == "DeviceCMYK") return "DeviceCMYK";
  if (n == "Indexed") {
    // An Indexed base is a device, CIE-based or special space; an Indexed
    // (or one that leads back here) gives no colour space at all.
    if (Depth > 0) return std::string();
    TPDFObject* base = ResolvePDFObject(array->GetItem(1), OnFindObject);
    FIndexedBaseColorSpace = ReadImageColorSpace(base, Depth + 1);
    // An Indexed base given as an array makes the whole colour space empty (the Depth guard has
    // already emptied the base). Other unreadable bases leave "Indexed" with an empty base name.
    if (FIndexedBaseColorSpace.empty() && PDFObjAs<TPDFName>(base) == nullptr && base != nullptr) {
      const auto* baseArray = PDFObjAs<TPDFArray>(base);
      const auto* baseFamily = baseArray ? PDFObjAs<TPDFName>(ResolvePDFObject(baseArray->GetItem(0), OnFindObject)) : nullptr;
      if (baseFamily && baseFamily->Name() == "Indexed") return std::string();
    }
    // For a DeviceN base, the number of colorant names is stored as the width of each lookup-table
    // entry.
    if (FIndexedBaseColorSpace == "DeviceN") {
      const auto* baseArray = PDFObjAs<TPDFArray>(base);
      if (baseArray && baseArray->Count() > 1)
        if (const auto* names = PDFObjAs<TPDFArray>(ResolvePDFObject(baseArray->GetItem(1), OnFindObject)))
          FIndexedBaseComponents = names->Count();
    }
    const auto* hival = PDFObjAs<TPDFNumeric>(ResolvePDFObject(array->GetItem(2), OnFindObject));
    // A missing or non-numeric hival is stored as -1.
    FIndexedHival = hival ? hival->AsInteger() : -1;
    TPDFObject* lookupItem = array->GetItem(3);
    auto* lookupRef = PDFObjAs<TPDFIndRef>(lookupItem);
    // FindObject is used, rather than a plain resolve, so that the reference stays known for the
    // decrypt hooks below.
    TPDFObject* lookup = lookupRef ? FindObject(lookupRef) : lookupItem;
    if (const auto* s = PDFObjAs<TPDFString>(lookup)) {
      FIndexedData = s->AsString();
    } else if (auto* stream = PDFObjAs<TPDFStream>(lookup)) {
      if (lookupRef && OnDecrypt) OnDecrypt(stream, lookupRef);
      FIndexedData = stream->GetDecodedStreamWithLookup(OnFindObject);
      if (lookupRef && OnEncrypt) OnEncrypt(stream, lookupRef);
    }
    // The table is cut to 8192 bytes; a shorter table is kept as it is.
    if (FIndexedData.size() > kMaxLookupTable) FIndexedData.resize(kMaxLookupTable);
    return "Indexed";
  }
  if (n == "DeviceN") {
    // The converters take the current colour manager, so SetColorManager must come before the
    // load.
    FDeviceNColorSpace = std::make_unique<TPDFDeviceNColorSpace>(FColorManager);
    FDeviceNColorSpace->OnFindObject = OnFindObject;
    FDeviceNColorSpace->LoadFromArray(array, std::string());
    return "DeviceN";
  }
  if (n == "Lab") {
    FLabColorSpace = std::make_unique<TPDFLabColorSpace>();
    FLabColorSpace->OnFindObject = OnFindObject;
    FLabColorSpace->LoadFromArray(array);
    return "Lab";
  }
  if (n == "Separation") {
    FSeparationColorSpace = std::make_unique<TPDFSeparationColorSpace>(FColorManager);
    FSeparationColorSpace->OnFindObject = OnFindObject;
    FSeparationColorSpace->LoadFromArray(array, std::string());
    return "Separation";
  }
  if (n == "ICCBased" && array->Count() >= 2) {
    auto* ref = PDFObjAs<TPDFIndRef>(array->GetItem(1));
    auto* stream = PDFObjAs<TPDFStream>(ref ? FindObject(ref) : array->GetItem(1));
    if (!stream) return std::string();
    // A direct stream gets number 0 and never hits the memo, which needs a positive number.
    const int32_t number = ref ? ref->ObjNum : (stream->IsIndirect() ? stream->IndObjNum() : 0);
    // A hit reuses the profile without decoding the stream again; a miss decodes it and replaces
    // the one-entry memo.
    if (number > 0 && number == LastFICCProfileIndObj && !LastFICCProfile.empty()) {
      FICCProfile = LastFICCProfile;
    } else {
      FICCProfile = stream->GetDecodedStreamWithLookup(OnFindObject);
      LastFICCProfile = FICCProfile;
      LastFICCProfileIndObj = number;
    }
    TPDFDictionary* sd = stream->Dictionary();
    // /Alternate takes precedence over /N. An N other than 1, 3 or 4 gives no colour space.
    if (const auto* alternate = PDFObjAs<TPDFName>(ResolvedValue(sd, "Alternate", OnFindObject)))
      return alternate->Name();
    switch (ReadInteger(sd, "N", 0, OnFindObject)) {
      case 1: return "DeviceGray";
      case 3: return "DeviceRGB";
      case 4: return "DeviceCMYK";
      default: return std::string();
    }
  }
  return std::string();
}

void TPDFImageDecoder::LoadFromInlineImage(const TPDFInlineImage& Img, TPDFObjectOwner* ParentStructure) {
  FParentStructure = ParentStructure;
  FWidth = Img.Width;
  FHeight = Img.Height;
  FColorSpace = Img.ColorSpace;
  FFilter = Img.Filter;
  FBitsPerComponent = Img.BitsPerComponent;
  FImageData = Img.ImageData;
  FDecodeParms = Img.DecodeParms;
  FDecode = Img.Decode;

  // Abbreviated inline names are expanded while still slashed. "/I " needs its space, so
  // "/Indexed" is left alone.
  FColorSpace = StringReplaceA(FColorSpace, "/G", "/DeviceGray");
  FColorSpace = StringReplaceA(FColorSpace, "/RGB", "/DeviceRGB");
  FColorSpace = StringReplaceA(FColorSpace, "/CMYK", "/DeviceCMYK");
  FColorSpace = StringReplaceA(FColorSpace, "/I ", "/Indexed ");

  // A colour-space object resolved from the resources replaces the text form.
  if (Img.ColorSpaceObj) FColorSpace = ReadImageColorSpace(ResolvePDFObject(Img.ColorSpaceObj, OnFindObject), 0);
  if (Img.ImageMask) FMaskType = TPDFMaskType::mtStencil;
  FColorSpace = WithoutNameSlashes(FColorSpace);

  // Parses "[ Indexed base hival lookup ]". substr(10, size-12) drops "[ Indexed " and " ]".
  // Example: "[ Indexed DeviceRGB 1 <...> ]" gives base DeviceRGB, hival 1 and the hex bytes.
  if (FColorSpace.rfind("[ Indexed ", 0) == 0 && FColorSpace.size() >= 12) {
    std::string rest = FColorSpace.substr(10, FColorSpace.size() - 12);
    const size_t space = rest.find(' ');
    FIndexedBaseColorSpace = rest.substr(0, space);
    rest = space == std::string::npos ? std::string() : rest.substr(space + 1);
    const size_t space2 = rest.find(' ');
    // A non-numeric hival reads as 0 here, unlike -1 for streams.
    FIndexedHival = StrToIntDefA(rest.substr(0, space2), 0);
    rest = space2 == std::string::npos ? std::string() : rest.substr(space2 + 1);
    if (!rest.empty() && rest[0] == '<')
      FIndexedData = DecodeHexString(TrimA(rest));
    else if (!rest.empty() && rest[0] == '(')
      FIndexedData = TPDFStructure::DecodeString(rest);
    else
      FIndexedData = rest;
    if (FIndexedData.size() > kMaxLookupTable) FIndexedData.resize(kMaxLookupTable);
    FColorSpace = "Indexed";
  }

  // Inline images read no masks; a stencil comes only from Img.ImageMask.
  FIsInlineImage = true;
  DecodeImageData();
  ReduceToDrawnSize();
}

// ---------------------------------------------------------------------------
// Sizes and the filter chain

int TPDFImageDecoder::ComponentCount() const {
  // Every other space, including Indexed, Separation and unknown ones, counts as one component.
  // DeviceN is clamped to the range 1 to 32.
  if (FColorSpace == "DeviceRGB" || FColorSpace == "Lab" || FColorSpace == "ICCBased") return 3;
  if (FColorSpace == "DeviceCMYK") return 4;
  if (FColorSpace == "DeviceN")
    return FDeviceNColorSpace ? std::clamp(FDeviceNColorSpace->ComponentCount(), 1, kMaxColorants) : 1;
  return 1;
}

int64_t TPDFImageDecoder::ExpectedSampleBytes() const {
  if (FWidth <= 0 || FHeight <= 0) return 0;
  const int64_t n = ComponentCount();
  const int64_t w = FWidth;
  int64_t row;
  switch (FBitsPerComponent) {
    // Rows are rounded up to whole bytes. Example: 10 RGB pixels at 1 bit give (30 + 7) / 8 = 4
    // bytes.
    case 1: row = (n * w + 7) / 8; break;
    case 2: row = (n * w + 3) / 4; break;
    case 4: row = (n * w + 1) / 2; break;
    case 8: row = n * w; break;
    case 16: row = 2 * n * w; break;
    // Other bit depths, such as 0 or 3, count one byte per pixel whatever the number of
    // components.
    default: row = w; break;
  }
  return row * int64_t(FHeight);
}

bool TPDFImageDecoder::CheckImageSize() {
  if (FWidth <= 0 || FHeight <= 0) return false;
  // A missing bit depth counts as 1, so even an image without one is bounded.
  const int64_t bits = std::clamp<int64_t>(FBitsPerComponent, 1, 16);
  const int64_t rowBytes = (int64_t(FWidth) * ComponentCount() * bits + 7) / 8;
  // Example: 20000x20000 RGB at 8 bits needs 1.2e9 bytes, more than 2^30, so it is refused.
  if (FWidth > TBitmap::kMaxSide || FHeight > TBitmap::kMaxSide || rowBytes * int64_t(FHeight) > kMaxSampleBytes) {
    FLoadException = true;
    return false;
  }
  return true;
}

void TPDFImageDecoder::DecodeImageData() {
  if (!CheckImageSize()) {
    DropImageData();
    return;
  }

  std::string filterText = FFilter;
  // A single name becomes a one-element array text, and an empty filter gives an empty array (raw
  // samples).
  if (filterText.find('[') == std::string::npos) filterText = "[ " + TrimA(filterText) + " ]";

  TPDFStructure parser;
  // Lets references inside the filter and parameter text resolve through the parent's lookup.
  if (FParentStructure) parser.SetOnIndObjLookup(FParentStructure->OnIndObjLookup());
  TPDFArray* filters = PDFObjAs<TPDFArray>(parser.Decode(filterText));
  TPDFObject* parmsObj = FDecodeParms.empty() ? nullptr : parser.Decode(FDecodeParms);
  auto* parmsArray = PDFObjAs<TPDFArray>(parmsObj);
  const int filterCount = filters ? filters->Count() : 0;

  auto filterName = [&](int i) {
    TPDFObject* item = filters->GetItem(i);
    if (auto* ref = PDFObjAs<TPDFIndRef>(item)) item = FindObject(ref);
    const auto* name = PDFObjAs<TPDFName>(item);
    return name ? name->Name() : std::string();
  };
  auto parmsAt = [&](int i) -> TPDFDictionary* {
    TPDFObject* item = parmsArray ? parmsArray->GetItem(i) : nullptr;
    if (auto* ref = PDFObjAs<TPDFIndRef>(item)) item = FindObject(ref);
    return PDFObjAs<TPDFDictionary>(item);
  };

  // The output cap of every decompressing step: near the size the samples
  // need, or a generous multiple of the pixel count for coded data.
  TCodec codec = TCodec::None;
  for (int i = 0; i < filterCount; ++i)
    if (TCodec c = CodecOfFilter(filterName(i)); c != TCodec::None) codec = c;
  const int64_t pixels = int64_t(FWidth) * int64_t(FHeight);
  // Example: 100x100 raw RGB at 8 bits gives 2*30000 + 100 + 65536 = 125636 bytes. With DCT it
  // gives 2*10000*4 + 1048576 bytes. Both are then capped at kDefaultFilterOutputCap.
  int64_t cap = codec == TCodec::None ? 2 * ExpectedSampleBytes() + FHeight + (64 << 10)
                                      : 2 * pixels * std::max(4, ComponentCount()) + (1 << 20);
  FFilterCap = size_t(std::min<int64_t>(cap, int64_t(kDefaultFilterOutputCap)));

  // A codec anywhere in the chain means the samples are not Flate's output.
  const bool samplesCoded = codec != TCodec::None;
  // Exactly one Flate filter with no predictor (a missing Predictor counts as 1).
  const bool plainFlate = filterCount == 1 && (filterName(0) == "FlateDecode" || filterName(0) == "Fl") &&
                          ReadInteger(parmsAt(0), "Predictor", 1, OnFindObject) < 2;
  if (plainFlate && SamplesInSurfaceFormat()) {
    InflateToSurfacePixels();
    return;
  }
  // Grey samples and stencils drawn smaller: inflated a row at a time into
  // their reduced pixels, never held at full size.
  if (plainFlate && ConvertRawSamplesReduced(true)) return;
  // The loop finds the codec again, together with the parameters of the last codec filter in the
  // chain.
  codec = TCodec::None;
  TPDFDictionary* codecParms = nullptr;
  TPDFIndRef* globals = nullptr;
  // Filters run in order, each replacing FImageData. Unknown names leave the data unchanged.
  for (int i = 0; i < filterCount; ++i) {
    const std::string name = filterName(i);
    TPDFDictionary* parms = parmsAt(i);
    const bool hasParms = parms && parms->Count() > 0;
    auto readInt = [&](std::string_view key, int def) { return ReadInteger(parms, key, def, OnFindObject); };
    auto flateParms = [&] {
      TPDFFlateParms p;
      p.Predictor = readInt("Predictor", 1);
      p.Colors = readInt("Colors", 1);
      p.BitsPerComponent = readInt("BitsPerComponent", 8);
      p.Columns = readInt("Columns", 1);
      p.ColorSpace = FColorSpace;
      return p;
    };
    if (name == "LZWDecode" || name == "LZW") {
      TPDFLZWDecompressor lzw;
      lzw.SetFillOrder(TPDFLZWFillOrder::foTop);
      lzw.SetInitialCodeSize(9);
      lzw.SetEarlyChange(readInt("EarlyChange", 1) == 1);
      // Here a missing Predictor defaults to 0, so only an explicit value of 1 or more takes the
      // predictor path.
      if (readInt("Predictor", 0) < 1)
        FImageData = lzw.Decompress(FImageData, nullptr, FFilterCap);
      else
        FImageData = lzw.Decompress(FImageData, flateParms(), nullptr, FFilterCap);
    } else if (name == "RunLengthDecode" || name == "RL") {
      FImageData = RunLengthDecode(FImageData, nullptr, FFilterCap);
    } else if (name == "FlateDecode" || name == "Fl") {
      // The last filter before raw samples gives the samples: their size
      // sizes the output buffer (the cap still bounds it).
      const size_t hint = !samplesCoded && i == filterCount - 1
                              ? size_t(std::min<int64_t>(ExpectedSampleBytes(), int64_t(FFilterCap)))
                              : 0;
      // An empty parameter dictionary counts as none.
      if (!hasParms)
        FImageData = FlateDecode(FImageData, nullptr, FFilterCap, hint);
      else
        FImageData = FlateDecodeWithPredictor(FImageData, flateParms(), nullptr, FFilterCap, hint);
    } else if (name == "ASCIIHexDecode" || name == "AHx") {
      // The data is wrapped in angle brackets to reuse the hex-string decoder; no cap is passed to
      // it.
      FImageData = DecodeHexString("<" + FImageData + ">");
    } else if (name == "ASCII85Decode" || name == "A85") {
      FImageData = ASCII85Decode(FImageData, nullptr, FFilterCap);
    } else if (TCodec c = CodecOfFilter(name); c != TCodec::None) {
      codec = c;
      codecParms = parms;
      // The globals are cleared for each codec, so only a final JBIG2 keeps them.
      globals = nullptr;
      if (c == TCodec::JBIG2 && parms) globals = PDFObjAs<TPDFIndRef>(parms->FindValueByKeyName("JBIG2Globals"));
    }
  }

  TZerpaPDFStringList codecList;
  if (codecParms) {
    // Each parameter is flattened to "Key=value" text with its value resolved; entries without a
    // key are skipped.
    for (const TPDFEntry& entry : codecParms->Entries()) {
      if (!entry.Key) continue;
      TPDFObject* value = ResolvePDFObject(entry.Value, OnFindObject);
      codecList.Add(entry.Key->Name() + "=" + (value ? value->Output() : std::string()));
    }
  }

  switch (codec) {
    case TCodec::None: ConvertRawSamples(); break;
    case TCodec::DCT: DecodeDCTImage(); break;
    case TCodec::CCITT: DecodeCCITTImage(codecList); break;
    case TCodec::JPX: DecodeJPXImage(); break;
    case TCodec::JBIG2: DecodeJBIG2Image(globals); break;
  }
}

// Non-positive sizes and allocation failures both give null with LoadException set, so callers
// must check for null.
std::unique_ptr<TBitmap> TPDFImageDecoder::MakeBitmap(int32_t W, int32_t H, TPixelFormat Format) {
  if (W <= 0 || H <= 0) {
    FLoadException = true;
    return nullptr;
  }
  try {
    return std::make_unique<TBitmap>(W, H, Format);
  } catch (const EBitmapError&) {
  } catch (const std::bad_alloc&) {
  }
  FLoadException = true;
  return nullptr;
}

int TPDFImageDecoder::ReductionX(int Side) const { return WholeReduction(Side, FDrawnWidth); }

int TPDFImageDecoder::ReductionY(int Side) const { return WholeReduction(Side, FDrawnHeight); }

void TPDFImageDecoder::ReduceToDrawnSize() {
  // Colour keys are matched against the image's own colours: averaged
  // colours would match none.
  const bool reducible = FMaskType != TPDFMaskType::mtColorKey;
  auto reduce = [&](std::unique_ptr<TBitmap>& b) {
    if (!reducible || !b || b->Empty()) return;
    // The mask is measured against the same drawn size as the image, so each ends up near that
    // size on its own.
    const int fx = ReductionX(b->Width()), fy = ReductionY(b->Height());
    if (fx == 1 && fy == 1) return;
    FReduced = true;
    try {
      *b = ReduceBitmapBox(*b, fx, fy);
    } catch (const std::exception&) {
      FLoadException = true;
      b.reset();
    }
  };
  reduce(FBitmap);
  reduce(FMaskBitmap);
  // The size comes from the colour bitmap alone and is 0 when there is none.
  FDecodedWidth = FBitmap ? FBitmap->Width() : 0;
  FDecodedHeight = FBitmap ? FBitmap->Height() : 0;
}

bool TPDFImageDecoder::ResolutionSuffices(double Width, double Height) const {
  // Pixels reduced for a smaller size are too coarse for a larger one.
  return !FReduced || (Width <= FDrawnWidth + 1 && Height <= FDrawnHeight + 1);
}

size_t TPDFImageDecoder::ImageDataSize() const {
  auto bytes = [](const TBitmap* b) { return b ? b->Stride() * size_t(b->Height()) : size_t{0}; };
  // Each bitmap counts its stride times its height. The drawing image's bytes count only while it
  // exists.
  size_t total = FImageData.size() + bytes(FBitmap.get()) + bytes(FMaskBitmap.get());
  if (FDrawImage) total += FDrawImageBytes;
  return total;
}

}  // namespace pdf
