// Until the PostScript-outline decoders and the Type 3 rasterizer exist,
// every loader reports that it cannot load, and the analysis draws such
// fonts with installed fonts.
#include "pdf/fonts/font_program_loaders.h"

namespace pdf {

namespace {

TPDFLoadedFontProgram Unavailable(const char* What) {
  TPDFLoadedFontProgram result;
  result.Error = std::string(What) + " programs are not supported";
  return result;
}

}  // namespace

TPDFLoadedFontProgram LoadType1FontFile(TPDFObject*, const TPDFFontHooks&) { return Unavailable("Type 1"); }

TPDFLoadedFontProgram LoadType1Program(const std::string&, const TPDFFontHooks&) { return Unavailable("Type 1"); }

TPDFLoadedFontProgram LoadCFFProgram(const std::string&, const TPDFFontHooks&) { return Unavailable("CFF"); }

std::unique_ptr<TPDFFontRasterizer> LoadType3Font(TPDFDictionary*, const TPDFFontHooks&) { return nullptr; }

bool FontProgramLoadersAvailable() { return false; }

}  // namespace pdf
