// Drawing of the demo catalog's pictures with cairo: book pages, covers,
// worksheets and figures. Everything is drawn in PDF points on an A4 page
// (595 x 842); the same drawing goes into a PDF surface for the one-page PDF
// files and, scaled, into an image surface for the JPEG previews.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "catalog/sys/bitmap24.h"

namespace demo {

constexpr double kPageWidth = 595.0;
constexpr double kPageHeight = 842.0;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// The drawings a figure box can hold.
// `photo` is a raster picture (a landscape made from noise, embedded in PDF
// files as a JPEG); every other kind is drawn with vectors.
enum class FigureKind { cell, leaf, barChart, circuit, lens, lineGraph, plant, magnet, waterCycle, thermometer, photo };

struct Figure {
  FigureKind kind = FigureKind::cell;
  std::string caption;
  int seed = 0;  // varies the photos
};

// One page of a school book. A page that opens a chapter shows the chapter's
// number and title in a large band; every page has a running head, a page
// number at the outer edge and a coloured tab.
struct BookPage {
  int number = 0;
  int chapterIndex = 0;  // places the coloured tab
  std::string bookTitle;
  std::string runningHead;
  Rgb accent;
  std::string openerNumber;  // non-empty: the page opens this chapter
  std::string openerTitle;
  std::string heading;  // the section that starts or goes on here
  std::vector<std::string> paragraphs;
  std::vector<Figure> figures;
  std::string merke;  // a boxed rule to remember; empty for none
  std::string boxTitle = "Merke";
  std::vector<std::string> tasks;
  std::string tip;  // a note below the tasks; empty for none
  // A contents page lists these lines ("1 Title ... 4") instead of body text.
  std::vector<std::pair<std::string, int>> contents;
};

struct Cover {
  std::string title;
  std::string subtitle;
  std::string level;  // e.g. "Klasse 5/6"
  std::string vendor;
  std::string isbn;
  Rgb accent;
  FigureKind motif = FigureKind::cell;
  bool backCover = false;
  std::string blurb;  // text of the back cover
};

// A worksheet or its solution sheet for the materials tabs.
struct Worksheet {
  std::string kind;  // "Arbeitsblatt", "Lösung", "Kopiervorlage", ...
  std::string title;
  std::string bookTitle;
  std::string code;  // e.g. "AB 1.2"
  Rgb accent;
  std::string intro;
  std::vector<std::string> tasks;
  std::vector<std::string> answers;  // filled in on solution sheets
  Figure figure;
};

void paintBookPage(cairo_t* cr, const BookPage& page);
void paintCover(cairo_t* cr, const Cover& cover);
void paintWorksheet(cairo_t* cr, const Worksheet& sheet);
// A figure alone, filling a w x h area at the origin.
void paintFigure(cairo_t* cr, FigureKind kind, double w, double h, const Rgb& accent, int seed = 0);

// The photo of a seed and accent: the same bytes on every run.
catalog::sys::Bitmap24 photoBitmap(int w, int h, const Rgb& accent, int seed);

// A drawing as a one-page PDF file of the given size in points, with fixed
// metadata so that the same drawing gives the same bytes. Returns false when
// the file cannot be written.
bool writePdf(const std::string& fileName, double width, double height, const std::string& title,
              void (*paint)(cairo_t*, const void*), const void* what);

// A drawing rendered into a w x h bitmap (drawn in a pageWidth x pageHeight
// point space scaled to fit) on white.
catalog::sys::Bitmap24 renderBitmap(int w, int h, double pageWidth, double pageHeight,
                                    void (*paint)(cairo_t*, const void*), const void* what);

}  // namespace demo
