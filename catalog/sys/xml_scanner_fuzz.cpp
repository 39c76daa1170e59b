// Fuzz target of the XML scanner and the node-list builder: any input must
// scan to its end without crashing, the builder must give nodes whose texts
// are valid UTF-8, and the same nodes whether or not it is asked for the
// input's damage, which lies within the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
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
  const catalog::TXMLNodeList nodes = catalog::buildXMLNodeList(parser);
  for (const auto& node : nodes) {
    if (!catalog::sys::isValidUtf8(node.Name) || !catalog::sys::isValidUtf8(node.Content)) std::abort();
    for (const auto& line : node.Attr) {
      if (!catalog::sys::isValidUtf8(line)) std::abort();
    }
  }
  std::optional<catalog::TXmlDamage> damage;
  const catalog::TXMLNodeList checked = catalog::buildXMLNodeList(parser, "\r\n", &damage);
  if (checked.size() != nodes.size()) std::abort();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (checked[i].Name != nodes[i].Name || checked[i].Content != nodes[i].Content || checked[i].Attr != nodes[i].Attr)
      std::abort();
  }
  if (damage && damage->offset > size) std::abort();
  return 0;
}
