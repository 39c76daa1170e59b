// The catalog draws a few pictures of its own (the placeholder of a missing
// title thumbnail) but has no fonts: the program lends it Qt's text drawing.
#pragma once

namespace ui {

// Sets the catalog's text painter; call once at start-up, before titles are
// read.
void installCatalogTextPainter();

}  // namespace ui
