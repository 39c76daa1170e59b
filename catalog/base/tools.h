// Small stateless helpers of the catalog readers and writers: colour texts,
// the stored form of paths, tests for web addresses and GUIDs, escaping of
// element texts, and the one-line form of multi-line chapter captions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/sys/paths.h"

namespace catalog {

// 0x00BBGGRR: red in the low byte.
using TColor = uint32_t;
// Stands for "no colour".
constexpr TColor clNone = 0x1FFFFFFF;

// "#RRGGBB" (the "#" may be missing) to a TColor; a shorter text takes what
// is there ("#FFF" is red FF, green F, blue empty: 0x000FFF); clNone when the
// digits are not hexadecimal or there are none.
TColor HtmlColorToColor(std::string_view text);
// Swap the lowest and the third byte; the highest byte of the result is 0.
TColor RGBToBGR(TColor c);
TColor BGRToRGB(TColor c);
// 0xFFFFFF minus the low 24 bits.
TColor InvertColor(TColor c);

// Stored paths ("|" for ":", "/" for "\"); see catalog/sys/paths.h.
using sys::IncludeTrailingSlash;
using sys::PathToXMLPath;
using sys::XMLPathToPath;

// True when the lower-cased text begins with "ftp" or "http" and its first
// "://" begins at the fourth character or later.
bool IsURL(std::string_view s);
// True for "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" with hexadecimal digits in
// either case.
bool IsGUID(std::string_view s);

// The escaping of element texts of the bookmarks file: "&" (not doubling an
// existing "&amp;"), the double quote, "<" and ">" become entities; LF is
// dropped; CR becomes "<br/>" with keepLineBreaks, else a blank; a tab
// becomes a blank; each pair of blanks becomes one in one pass; trailing
// blanks and control characters are removed.
std::string XMLEscape(std::string_view text, bool keepLineBreaks);

// Escapes "&", the double quote, "<" and ">" for an attribute value written
// in double quotes, or for element text; the text reads back exactly as
// given (as far as the reader does not normalise white space).
std::string XMLEscapeAttribute(std::string_view text);

// A caption whose lines are separated by "|" as one line with "; " between
// the lines; "||" stands for a "|" inside a line.
std::string PipeListToText(std::string_view text);

}  // namespace catalog
