// One element of an XML file as the catalog readers see it, and the reader
// that turns a whole file into a flat list of them in document order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/sys/xml_stream_parser.h"

namespace catalog {

class TXMLNode {
 public:
  TXMLNode() = default;
  // One line of Attr per attribute: its name, "=", its value, in tag order.
  TXMLNode(std::string_view TheName, std::string_view TheContent, const std::vector<TXmlAttr>* TheAttr);

  // The text of Attr line index up to its first "="; empty out of range.
  std::string getAttibuteName(int index) const;
  // The text of Attr line index after its first "="; empty out of range.
  std::string getAttibuteValue(int index) const;
  int attrCount() const { return static_cast<int>(Attr.size()); }

  std::string Name;
  // Where the element's start tag begins, in bytes from the start of the data
  // (a byte-order mark included); 0 for a node made by hand.
  std::size_t Offset = 0;
  // The element's own text parts joined by CR LF.
  std::string Content;
  std::vector<std::string> Attr;
};

// An owning list of nodes in document order; an element's descendants follow
// it directly, before its next sibling.
using TXMLNodeList = std::vector<TXMLNode>;

// Builds the node list from a loaded scanner: each start or empty tag gives a
// node; text and CDATA parts are added to the innermost open element (text
// outside every element is dropped), joined by contentSeparator; an end tag
// closes the innermost open element, and one with no element open ends the
// list.
//
// With `damage`, the builder also tells whether the document was read to its
// end as well-formed markup: *damage becomes the first damage the scanner met
// (see TXmlStreamParser::damage) or the first fault of the document's
// structure: an end tag that does not close the innermost open element, one
// with no element open that is followed by more than comments, text outside
// the root element, a second root element, an element not closed at the end
// of the data (a file cut short), or no element at all in data that holds
// more than blanks. nullopt when there is none. The list is the same either
// way.
TXMLNodeList buildXMLNodeList(TXmlStreamParser& parser, std::string_view contentSeparator = "\r\n",
                              std::optional<TXmlDamage>* damage = nullptr);

// A reader that drops or replaces something a node holds (a value it cannot
// take, an element or key it does not know) notes it here, so that the file
// counts as not read in full: *loss becomes the earliest such note, "<what>
// at byte <node's offset>", unless an earlier one is there. Nothing happens
// without loss.
void noteXmlLoss(std::optional<TXmlDamage>* loss, const TXMLNode& node, std::string what);

// The earlier of two faults of one document (either may be absent).
std::optional<TXmlDamage> earlierXmlDamage(const std::optional<TXmlDamage>& a, const std::optional<TXmlDamage>& b);

// The node list of a document held in memory.
TXMLNodeList LoadXMLNodeListFromMemory(std::string_view data, std::optional<TXmlDamage>* damage = nullptr);

// The node list of a file (resolved without regard to case). nullopt, with a
// reason in *error, when the file cannot be read; callers map that to their
// own result code.
std::optional<TXMLNodeList> LoadXMLNodeList(std::string_view fileName, std::string* error = nullptr,
                                            std::optional<TXmlDamage>* damage = nullptr);

}  // namespace catalog
