#include "pdf/images/pdf_inline_image.h"

namespace pdf {

bool ParseInlineImage(std::string_view Text, int32_t& Pos, TPDFInlineImage& Img, const TPDFFindObjectEvent& Lookup,
                      TPDFObject* Resources) {
  Img = TPDFInlineImage{};
  return false;
}

std::string ExpandInlineAbbreviation(std::string_view Value) { return std::string(Value); }

}  // namespace pdf
