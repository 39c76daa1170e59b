// Helpers of the presentation view's tests.
#pragma once

#include <memory>
#include <string_view>

#include <QImage>

#include "catalog/sys/xml_node.h"

namespace ui::kiosk_testing {

// The first element of an XML text as the drawing-file reader sees it.
inline catalog::TXMLNode firstNode(std::string_view xml) {
  catalog::TXmlStreamParser parser;
  parser.loadFromMemory(xml);
  catalog::TXMLNodeList nodes = catalog::buildXMLNodeList(parser, "");
  return nodes.empty() ? catalog::TXMLNode() : nodes.front();
}

// A white picture of the given size.
inline QImage whitePage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace ui::kiosk_testing
