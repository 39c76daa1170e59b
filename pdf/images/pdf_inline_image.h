// Inline images of content streams: BI, a dictionary with abbreviated keys,
// ID, the image data and EI. ParseInlineImage reads the dictionary, resolves
// a named colour space through the page resources, finds the end of the data
// (which may hold any bytes, the letters "EI" included) by a method chosen by
// the filter, and fills a TPDFInlineImage for TPDFImageDecoder::LoadFromInlineImage.
//
// Every read is bounds-checked against the content text; sizes taken from
// the dictionary are computed in 64 bits and clamped to the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/objects/pdf_objects.h"

namespace pdf {

// The parameters of one inline image, as texts in PDF syntax: ColorSpace a
// name with its slash ("/DeviceRGB"), or an array joined as
// "[ /Indexed /DeviceRGB 1 <00FF00FF0000> ]"; Filter a name or a joined
// array of names with abbreviations expanded; DecodeParms always an array
// text ("[ << ... >> ]"); Decode a joined array. Positions are 1-based in the
// content text.
struct TPDFInlineImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerComponent = 0;
  std::string ColorSpace;
  TPDFObject* ColorSpaceObj = nullptr;  // a named colour-space resource, not owned
  std::string Filter;
  std::string DecodeParms;
  std::string ImageData;
  int32_t ImageStart = 0;
  int32_t ImageEnd = 0;
  bool ImageMask = false;
  std::string Decode;
  int32_t TokPos = 0;  // not filled by the parser; kept for callers
};

// Parses the inline image that starts at Pos (1-based: the position just
// after the BI operator) of Text and fills Img. True when the end of the
// image data was found. Pos is left where the search stopped: after the "EI"
// token when tokens were read after the data, else on the "E" of "EI" (on
// the "~" of "~>" for ASCII85 data followed directly by EI); the content
// interpreter goes on reading from there. Lookup and Resources may be null
// (Type 3 glyph procedures pass neither).
bool ParseInlineImage(std::string_view Text, int32_t& Pos, TPDFInlineImage& Img, const TPDFFindObjectEvent& Lookup,
                      TPDFObject* Resources);

// The long form of an abbreviated colour-space or filter name ("/G" gives
// "/DeviceGray", "/Fl" "/FlateDecode", ...); other values unchanged.
std::string ExpandInlineAbbreviation(std::string_view Value);

}  // namespace pdf
