#include "catalog/sys/xml_node.h"

namespace catalog {

TXMLNode::TXMLNode(std::string_view TheName, std::string_view TheContent, const std::vector<TXmlAttr>* TheAttr)
    : Name(TheName), Content(TheContent) {
  if (!TheAttr) return;
  Attr.reserve(TheAttr->size());
  for (const auto& a : *TheAttr) {
    std::string line;
    line.reserve(a.Name.size() + 1 + a.Value.size());
    line.append(a.Name).append("=").append(a.Value);
    Attr.push_back(std::move(line));
  }
}

std::string TXMLNode::getAttibuteName(int index) const {
  if (index < 0 || index >= attrCount()) return {};
  const std::string& line = Attr[static_cast<std::size_t>(index)];
  return line.substr(0, line.find('='));
}

std::string TXMLNode::getAttibuteValue(int index) const {
  if (index < 0 || index >= attrCount()) return {};
  const std::string& line = Attr[static_cast<std::size_t>(index)];
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

TXMLNodeList buildXMLNodeList(TXmlStreamParser& parser, std::string_view contentSeparator) {
  TXMLNodeList list;
  // Indexes of the open elements, innermost last.
  std::vector<std::size_t> open;
  parser.StartScan();
  while (parser.Scan()) {
    switch (parser.CurPartType()) {
      case TPartType::ptStartTag:
      case TPartType::ptEmptyTag:
        list.emplace_back(parser.CurName(), std::string_view{}, &parser.CurAttr());
        if (parser.CurPartType() == TPartType::ptStartTag) open.push_back(list.size() - 1);
        break;
      case TPartType::ptEndTag:
        if (open.empty()) return list;
        open.pop_back();
        break;
      case TPartType::ptContent:
      case TPartType::ptCData: {
        if (open.empty()) break;
        std::string& content = list[open.back()].Content;
        if (!content.empty()) content.append(contentSeparator);
        content.append(parser.CurContent());
        break;
      }
      default:
        break;
    }
  }
  return list;
}

TXMLNodeList LoadXMLNodeListFromMemory(std::string_view data) {
  TXmlStreamParser parser;
  parser.loadFromMemory(data);
  return buildXMLNodeList(parser);
}

std::optional<TXMLNodeList> LoadXMLNodeList(std::string_view fileName, std::string* error) {
  TXmlStreamParser parser;
  if (!parser.loadFromFile(fileName, error)) return std::nullopt;
  return buildXMLNodeList(parser);
}

}  // namespace catalog
