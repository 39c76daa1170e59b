#include "pdf/fonts/font_collection_data.h"

namespace pdf {

void TPDFCIDWidths::Add(uint32_t CID, int32_t Width) { FWidths.emplace(CID, Width); }

std::optional<int32_t> TPDFCIDWidths::Find(uint32_t CID) const {
  auto found = FWidths.find(CID);
  if (found == FWidths.end()) return std::nullopt;
  return found->second;
}

TPDFFontCollectionData::TPDFFontCollectionData() = default;
TPDFFontCollectionData::~TPDFFontCollectionData() = default;

}  // namespace pdf
