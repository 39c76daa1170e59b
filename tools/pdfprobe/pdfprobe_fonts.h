// pdfprobe FILE --fonts: one line per font object used by any page.
#pragma once

namespace pdf {
class TPDFDocument;
}

// Prints the fonts of every page (their resources, form XObjects, Type 3
// fonts and annotation appearances) as
//   obj=N subtype=S base=NAME embedded=0|1 rasterizer=KIND family=NAME [failed=REASON]
// Returns the exit status.
int PrintDocumentFonts(pdf::TPDFDocument& Document);
