/*
 * Turns a scanned XML stream into a flat node list and checks well-formedness along the way.
 * buildXMLNodeList walks TXmlStreamParser part by part. It keeps a stack of open element indexes
 * to route text and end tags to the innermost element. StructureCheck keeps the structural fault
 * with the lowest byte offset and finally merges it with the scanner's own damage. noteXmlLoss and
 * earlierXmlDamage apply the same earliest-offset rule to faults found later by readers.
 */
#include "catalog/sys/xml_node.h"

namespace catalog {

TXMLNode::TXMLNode(std::string_view TheName, std::string_view TheContent, const std::vector<TXmlAttr>* TheAttr)
    : Name(TheName), Content(TheContent) {
  if (!TheAttr) return;
  Attr.reserve(TheAttr->size());
  for (const auto& a : *TheAttr) {
    std::string line;
    line.reserve(a.Name.size() + 1 + a.Value.size());
    // A value may itself hold "=", so readers split at the first one; href with value x?a=b gives
    // the line href=x?a=b.
    line.append(a.Name).append("=").append(a.Value);
    Attr.push_back(std::move(line));
  }
}

std::string TXMLNode::getAttibuteName(int index) const {
  if (index < 0 || index >= attrCount()) return {};
  const std::string& line = Attr[static_cast<std::size_t>(index)];
  // With no "=" present, find returns npos and substr(0, npos) yields the whole line.
  return line.substr(0, line.find('='));
}

std::string TXMLNode::getAttibuteValue(int index) const {
  if (index < 0 || index >= attrCount()) return {};
  const std::string& line = Attr[static_cast<std::size_t>(index)];
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

namespace {

// The first fault of a document's structure, kept while the builder walks it.
class StructureCheck {
 public:
  explicit StructureCheck(const TXmlStreamParser& parser) : fParser(parser) {}

  // A fault at the current part.
  void note(std::string what) { note(TXmlDamage{fParser.CurOffset(), std::move(what)}); }
  void note(TXmlDamage fault) {
    // Keeps the fault with the lowest offset; on a tie the one noted first stays.
    if (!fFault || fault.offset < fFault->offset) fFault = std::move(fault);
  }
  // The earlier of the scanner's damage and the structure's fault.
  std::optional<TXmlDamage> result() const {
    const auto& scanned = fParser.damage();
    // On equal offsets the scanner's damage is preferred over the structural fault.
    if (scanned && (!fFault || scanned->offset <= fFault->offset)) return scanned;
    return fFault;
  }

 private:
  const TXmlStreamParser& fParser;
  std::optional<TXmlDamage> fFault;
};

bool holdsMoreThanBlanks(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// Parts that carry the document's content: all but declarations, comments,
// processing instructions and blanks.
bool carriesContent(const TXmlStreamParser& parser) {
  switch (parser.CurPartType()) {
    case TPartType::ptXmlProlog:
    case TPartType::ptComment:
    case TPartType::ptPI:
    case TPartType::ptNone:
      return false;
    case TPartType::ptContent:
      return holdsMoreThanBlanks(parser.CurContent());
    default:
      return true;
  }
}

}  // namespace

TXMLNodeList buildXMLNodeList(TXmlStreamParser& parser, std::string_view contentSeparator,
                              std::optional<TXmlDamage>* damage) {
  TXMLNodeList list;
  // Indexes of the open elements, innermost last.
  std::vector<std::size_t> open;
  StructureCheck check(parser);
  bool anyPart = false;
  // An end tag with no element open, which ends the list; whether it is
  // damage depends on what follows it.
  std::optional<TXmlDamage> surplusEndTag;
  parser.StartScan();
  while (parser.Scan()) {
    const TPartType type = parser.CurPartType();
    // Any part other than blank text counts, so data holding only a declaration and a comment
    // later reports "no element", while empty or blank-only data does not.
    if (type != TPartType::ptContent || holdsMoreThanBlanks(parser.CurContent())) anyPart = true;
    // After a surplus end tag no more nodes are built. Only a later part carrying content turns it
    // into damage: "<a/></x><c/>" reports byte 4, while "<a/></x><!-- c -->" reports nothing.
    if (surplusEndTag) {
      if (carriesContent(parser)) {
        check.note(*surplusEndTag);
        break;
      }
      continue;
    }
    switch (type) {
      case TPartType::ptStartTag:
      case TPartType::ptEmptyTag:
        // A start tag with no element open, once the list holds nodes, is a second root; its node
        // is still added.
        if (open.empty() && !list.empty()) check.note("second root element <" + std::string(parser.CurName()) + ">");
        list.emplace_back(parser.CurName(), std::string_view{}, &parser.CurAttr());
        list.back().Offset = parser.CurOffset();
        if (type == TPartType::ptStartTag) open.push_back(list.size() - 1);
        break;
      case TPartType::ptEndTag:
        if (open.empty()) {
          // Without damage requested nothing after this matters, so the list ends here. With
          // damage requested, scanning goes on only to judge what follows.
          if (!damage) return list;
          surplusEndTag = TXmlDamage{parser.CurOffset(), "end tag </" + std::string(parser.CurName()) +
                                                             "> with no element open"};
          break;
        }
        // A mismatched name is noted, but the innermost element is still closed, so nesting
        // continues as if the tags matched.
        if (parser.CurName() != list[open.back()].Name) {
          check.note("end tag </" + std::string(parser.CurName()) + "> in <" + list[open.back()].Name + ">");
        }
        open.pop_back();
        break;
      case TPartType::ptContent:
      case TPartType::ptCData:
        // Text outside every element is dropped; only text with more than blanks is a fault.
        if (open.empty()) {
          if (carriesContent(parser)) check.note("text outside the root element");
          break;
        }
        {
          std::string& content = list[open.back()].Content;
          // The separator goes only between parts: "first" then "second" become first, CR LF,
          // second.
          if (!content.empty()) content.append(contentSeparator);
          content.append(parser.CurContent());
        }
        break;
      default:
        break;
    }
  }
  if (damage) {
    // An element still open means the data stopped inside the root, as in a file cut short; the
    // innermost one is named.
    if (!open.empty()) check.note("element <" + list[open.back()].Name + "> not closed");
    // An empty list with anyPart set means the data held markup but no element.
    if (list.empty() && anyPart) check.note("no element");
    *damage = check.result();
  }
  return list;
}

void noteXmlLoss(std::optional<TXmlDamage>* loss, const TXMLNode& node, std::string what) {
  if (!loss) return;
  // An existing note at the same or an earlier offset is kept.
  if (!*loss || node.Offset < (*loss)->offset) *loss = TXmlDamage{node.Offset, std::move(what)};
}

std::optional<TXmlDamage> earlierXmlDamage(const std::optional<TXmlDamage>& a, const std::optional<TXmlDamage>& b) {
  if (!a) return b;
  if (!b) return a;
  // On equal offsets a is returned.
  return b->offset < a->offset ? b : a;
}

TXMLNodeList LoadXMLNodeListFromMemory(std::string_view data, std::optional<TXmlDamage>* damage) {
  TXmlStreamParser parser;
  parser.loadFromMemory(data);
  return buildXMLNodeList(parser, "\r\n", damage);
}

std::optional<TXMLNodeList> LoadXMLNodeList(std::string_view fileName, std::string* error,
                                            std::optional<TXmlDamage>* damage) {
  TXmlStreamParser parser;
  // A file that cannot be read returns nullopt before any node is built.
  if (!parser.loadFromFile(fileName, error)) return std::nullopt;
  return buildXMLNodeList(parser, "\r\n", damage);
}

}  // namespace catalog
