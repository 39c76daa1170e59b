// The texts of the demo catalog: three products of different vendors and
// subjects with their titles, chapters and sections, in German as the
// companions of German school books are.
#pragma once

#include <string>
#include <vector>

#include "tools/demo/page_painter.h"

namespace demo {

struct Section {
  std::string chap;  // "1", "1.2", "1.2.1"
  std::string title;
  std::vector<std::string> text;  // sentences of the section's body text
  std::string keywords;           // searchable words of its pages
  FigureKind figure = FigureKind::cell;
  std::string caption;
  std::string merke;
  std::vector<std::string> tasks;
  std::vector<std::string> answers;
  std::vector<Section> children;
};

struct TitleContent {
  std::string code;  // stem of the title's file names, e.g. "bio56"
  std::string title;
  std::string subtitle;
  std::string level;   // "Klasse 5/6"
  std::string clevel;  // "5-6"
  std::string isbn;
  std::string region;  // federal states, e.g. "BY,BW"
  std::string guid;
  int layout = 0;
  // The page previews are the one-page PDFs themselves (else JPEG pictures).
  bool pdfPreviews = false;
  bool installed = true;
  Rgb accent;
  FigureKind motif = FigureKind::cell;
  std::vector<std::string> pool;  // general sentences of the subject
  std::vector<Section> chapters;
};

struct ProductContent {
  std::string file;  // the product file's name in the scan folder
  std::string title;
  std::string isbn;
  std::string vendorName;
  std::string vendorFolder;  // e.g. "maubrecht/"
  int vendor = 0;
  int tor = 0;      // subject area
  int sfotype = 0;  // school type
  std::string edition;
  std::string address;  // imprint lines separated by "\n"
  std::vector<TitleContent> titles;
};

// The products of the demo catalog, always the same.
std::vector<ProductContent> demoProducts();

// "978-3-12-34567" and a group digit to a full ISBN-13 with check digit,
// written "978-3-12-345670-3".
std::string isbnWithCheckDigit(const std::string& first15);

}  // namespace demo
