// Notes: a small note icon on the page with lines of text, edited in a
// floating panel whose size the note keeps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kiosk/user_page_widget.h"

namespace ui {

class TNotiz : public TUserPageWidget {
 public:
  static constexpr int kIconSize = 32;

  TNotiz();

  TElementKind kind() const override { return TElementKind::ekNotiz; }
  // The opening tag, the text as one CDATA section (empty lines at its end
  // left out, the first line kept; "]]>" inside the text split over two
  // sections), and the closing tag.
  std::vector<std::string> asXMLText() const override;
  void draw(KioskCanvas& canvas) override;
  bool hitTest(int x, int y) const override;
  THitHandleType hitTestAnfasser(int x, int y) const override;
  int pixelWidth() const override { return 1; }
  void translate(int dx, int dy) override;
  catalog::TRect bounds() const override;

  // Null when the node is no annotation element or has no attributes. Reads
  // x, y, tb-width (only 31 to 999), tb-height (only 51 to 999) and z-index;
  // values that are no whole numbers are skipped. The text is the element's
  // text with carriage returns removed, split at line feeds, empty lines at
  // the end dropped (the first kept), control characters but the tab and
  // the characters U+FFFE and U+FFFF removed. With loss, notes what the
  // writer never writes (see element_xml::NodeReading): a value skipped (a
  // box size of 1000 or more, which the writer writes for a large editing
  // panel, aside), a z-index (the writer writes none for notes), any other
  // attribute, one standing twice, and text that loses a character or more
  // than the one empty line the writer ends the text with.
  static std::unique_ptr<TNotiz> parseTag(const catalog::TXMLNode& node, double scalingFactor,
                                          std::optional<catalog::TXmlDamage>* loss = nullptr);

  int left() const { return fLeft; }
  void setLeft(int v) { fLeft = v; }
  int top() const { return fTop; }
  void setTop(int v) { fTop = v; }
  int width() const { return kIconSize; }
  int height() const { return kIconSize; }

  const std::vector<std::string>& text() const { return fHTMLText; }
  // Lines of UTF-8 text; line breaks and characters that XML does not
  // allow (control characters but the tab) inside a line are removed.
  void setText(std::vector<std::string> lines);
  // The text split at line feeds (carriage returns dropped), as the reader
  // does.
  static std::vector<std::string> linesOf(std::string_view text);

  // The editing panel's size in screen pixels: the width is taken only when
  // above 30, the height only when above 50.
  int textBoxWidth() const { return fTBoxWidth; }
  void setTextBoxWidth(int v) {
    if (v > 30) fTBoxWidth = v;
  }
  int textBoxHeight() const { return fTBoxHeight; }
  void setTextBoxHeight(int v) {
    if (v > 50) fTBoxHeight = v;
  }

 private:
  std::vector<std::string> fHTMLText;
  int fTBoxWidth = 250;
  int fTBoxHeight = 200;
};

}  // namespace ui
