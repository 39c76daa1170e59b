/*
 * Keeps one process-wide factory slot, which CreateFontCollection reads on every call.
 */
#include "pdf/core/objects/pdf_font_collection_base.h"

namespace pdf {
namespace {

TPDFFontCollectionFactory& Factory() {
  static TPDFFontCollectionFactory factory;
  return factory;
}

}  // namespace

void SetFontCollectionFactory(TPDFFontCollectionFactory NewFactory) { Factory() = std::move(NewFactory); }

std::unique_ptr<TPDFFontCollectionBase> CreateFontCollection() {
  if (Factory()) {
    // A set factory that returns null still yields a base collection, never null.
    if (auto collection = Factory()()) return collection;
  }
  return std::make_unique<TPDFFontCollectionBase>();
}

}  // namespace pdf
