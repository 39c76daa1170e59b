#pragma once
// Turns a glyph's command list into its outline: a recorded shape in glyph
// units, with the side bearing, flex and accent (seac) placement applied.
// Hints, masks and left-over numbers draw nothing.

namespace pdf {

class TCharCommandList;
class TPDFGenericShape;

// Appends the outline to Shape; true when the list holds "endchar".
bool BuildCharstringOutline(const TCharCommandList& Commands, TPDFGenericShape& Shape);

}  // namespace pdf
