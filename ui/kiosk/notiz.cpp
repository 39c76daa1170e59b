#include "ui/kiosk/notiz.h"

#include <string>
#include <string_view>

#include "catalog/sys/text.h"
#include "catalog/sys/xml_node.h"
#include "ui/kiosk/kiosk_canvas.h"

namespace ui {

namespace {

// Drops empty lines at the end, keeping the first line.
void dropTrailingEmptyLines(std::vector<std::string>& lines) {
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
}

// A line as the file can hold it: no line breaks, and no characters that
// XML does not allow (control characters but the tab, U+FFFE, U+FFFF).
std::string cleanLine(std::string_view line) {
  std::string clean = catalog::sys::xmlCharactersOnly(line);
  std::erase_if(clean, [](char c) { return c == '\r' || c == '\n'; });
  return clean;
}

// What of a note's text the reader drops, or null: the writer ends every
// line with CR LF (the last one before the section's end too, so one empty
// line at the end is its own) and writes no other control characters.
const char* textLoss(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return "a carriage return without line feed";
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return "a control character in the text";
    if (c == 0xEF && (text.substr(i, 3) == "\xEF\xBF\xBE" || text.substr(i, 3) == "\xEF\xBF\xBF"))
      return "a character that XML does not allow in the text";
  }
  std::size_t emptyAtEnd = 0;
  for (std::size_t end = text.size(); end > 0 && text[end - 1] == '\n'; ++emptyAtEnd) {
    --end;
    if (end > 0 && text[end - 1] == '\r') --end;
  }
  return emptyAtEnd > 1 ? "empty lines at the end of the text" : nullptr;
}

}  // namespace

TNotiz::TNotiz() {
  fWidth = kIconSize;
  fHeight = kIconSize;
}

void TNotiz::setText(std::vector<std::string> lines) {
  for (std::string& line : lines) line = cleanLine(line);
  fHTMLText = std::move(lines);
}

std::vector<std::string> TNotiz::linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  lines.push_back(std::move(current));
  return lines;
}

void TNotiz::draw(KioskCanvas& canvas) {
  const int x = fLeft, y = fTop;
  canvas.setPen(WinColor{0xD7B990}, 1);
  canvas.setBrush(kWhite);
  for (int i = 0; i < 4; ++i) canvas.rectangle(x + 2 + i, y + 4 + i, x + 30 - i, y + 24 - i);
  for (int row = 12; row <= 15; ++row) canvas.line(x + 6, y + row, x + 26, y + row);
  const int tail[6][3] = {{24, 12, 18}, {25, 12, 17}, {26, 11, 16}, {27, 10, 14}, {28, 9, 12}, {29, 8, 10}};
  for (const auto& t : tail) canvas.line(x + t[1], y + t[0], x + t[2], y + t[0]);
  if (!fMarked) return;
  canvas.setPen(kRed, 1);
  canvas.setBrush(kRed);
  canvas.rectangle(x + 2, y + 4, x + 6, y + 8);
}

bool TNotiz::hitTest(int x, int y) const {
  return fLeft <= x && x <= fLeft + kIconSize && fTop <= y && y <= fTop + kIconSize;
}

THitHandleType TNotiz::hitTestAnfasser(int x, int y) const {
  return hitTest(x, y) ? THitHandleType::hhtInnen : THitHandleType::hhtNone;
}

void TNotiz::translate(int dx, int dy) {
  fLeft -= dx;
  fTop -= dy;
}

catalog::TRect TNotiz::bounds() const { return {fLeft, fTop, fLeft + kIconSize + 1, fTop + kIconSize + 1}; }

std::vector<std::string> TNotiz::asXMLText() const {
  std::string open = "<annotation ";
  element_xml::attr(open, "x", toFileUnits(fLeft));
  element_xml::attr(open, "y", toFileUnits(fTop));
  element_xml::attr(open, "tb-width", fTBoxWidth);
  element_xml::attr(open, "tb-height", fTBoxHeight);
  open.back() = '>';  // the last attribute's quote is followed by ">"
  std::vector<std::string> lines{open};
  std::vector<std::string> text = fHTMLText;
  dropTrailingEmptyLines(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string line = text[i];
    // A "]]>" of the text would end the section: it is split over two.
    catalog::sys::replaceAll(line, "]]>", "]]]]><![CDATA[>");
    lines.push_back(i == 0 ? "<![CDATA[" + line : line);
  }
  if (!text.empty()) lines.emplace_back("]]>");
  lines.emplace_back("</annotation>");
  return lines;
}

std::unique_ptr<TNotiz> TNotiz::parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                         std::optional<catalog::TXmlDamage>* loss) {
  if (node.Name != "annotation" || node.attrCount() == 0) return nullptr;
  const element_xml::NodeReading read(node, loss);
  read.checkNode(true);
  auto note = std::make_unique<TNotiz>();
  note->fScaling = scalingFactor;
  for (int i = 0; i < node.attrCount(); ++i) {
    const std::string name = node.getAttibuteName(i);
    if (name != "x" && name != "y" && name != "tb-width" && name != "tb-height" && name != "z-index") {
      read.unknown(name);
      continue;
    }
    int n = 0;
    if (!read.number(name, node.getAttibuteValue(i), n)) continue;
    if (name == "x") {
      note->fLeft = fromFileUnits(n, scalingFactor);
    } else if (name == "y") {
      note->fTop = fromFileUnits(n, scalingFactor);
    } else if (name == "tb-width") {
      // The writer writes any width above 30, also one the reader does not
      // take (1000 and above).
      if (n <= 30) read.lost("a tb-width of 30 or less");
      if (30 < n && n < 1000) note->setTextBoxWidth(n);
    } else if (name == "tb-height") {
      if (n <= 50) read.lost("a tb-height of 50 or less");
      if (30 < n && n < 1000) note->setTextBoxHeight(n);
    } else {
      read.lost("a z-index, which a note does not write back");
      note->fZIndex = n;
    }
  }
  if (!node.Content.empty()) {
    if (const char* what = textLoss(node.Content)) read.lost(what);
    std::vector<std::string> lines = linesOf(node.Content);
    dropTrailingEmptyLines(lines);
    for (std::string& line : lines) note->fHTMLText.push_back(cleanLine(line));
  }
  return note;
}

}  // namespace ui
