// Fuzz target: reads arbitrary bytes as a function object and evaluates it.
// The bytes are PDF object text; when they hold the keyword "stream" and a
// line feed, the text before is the stream's dictionary and the bytes after
// are its data. Indirect references "n 0 R" resolve to the same object, so
// self-referring stitching functions are reached too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/canvas/pdf_function.h"
#include "pdf/core/objects/pdf_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pdf;
  if (size > 1 << 20) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TPDFStructure store;
  TPDFObject* root = nullptr;
  store.SetOnIndObjLookup([&root](TPDFObject*, int, int, TPDFObject*& obj) { obj = root; });
  const size_t split = text.find("stream\n");
  if (split != std::string_view::npos) {
    auto* dict = PDFObjAs<TPDFDictionary>(store.Decode(text.substr(0, split)));
    if (!dict) return 0;
    TPDFStream* stream = store.NewStream(text.substr(split + 7));
    for (const TPDFEntry& e : dict->Entries())
      if (e.Key->Name() != "Length") stream->Dictionary()->Add(e.Key->Name(), e.Value);
    root = stream;
  } else {
    root = store.Decode(text);
  }
  auto f = TPDFFunction::FunctionFactory(root, nullptr);
  if (!f) return 0;
  TPDFDoubleArray x(static_cast<size_t>(f->InputValueCount()) + 1), y;
  for (double v : {0.0, 0.3, 0.5, 1.0, -2.0, 1e300}) {
    for (double& xi : x) xi = v;
    try {
      f->RunFunction(x, y);
    } catch (const EPDFArithmeticError&) {
    }
  }
  return 0;
}
