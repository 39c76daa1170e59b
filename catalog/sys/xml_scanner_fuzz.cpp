// Fuzz target of the XML scanner and the node-list builder: any input must
// scan to its end without crashing, and the builder must give nodes whose
// texts are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalog/sys/text.h"
#include "catalog/sys/xml_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  catalog::TXmlStreamParser parser;
  parser.loadFromMemory(input);
  std::size_t parts = 0;
  while (parser.Scan()) {
    ++parts;
    if (!catalog::sys::isValidUtf8(parser.CurName()) || !catalog::sys::isValidUtf8(parser.CurContent())) std::abort();
  }
  (void)parts;
  for (const auto& node : catalog::buildXMLNodeList(parser)) {
    if (!catalog::sys::isValidUtf8(node.Name) || !catalog::sys::isValidUtf8(node.Content)) std::abort();
    for (const auto& line : node.Attr) {
      if (!catalog::sys::isValidUtf8(line)) std::abort();
    }
  }
  return 0;
}
