/*
 * Draws the demo's printed material with cairo: textbook pages, front and back covers, worksheets,
 * and the figures placed in them. Every painter works in page units with y growing downward, and
 * the block painters return the y below what they drew so the next block can be stacked under it.
 * writePdf and renderBitmap take a painter and an opaque argument and run it once, onto a one-page
 * PDF or onto an RGB image scaled to a given pixel size. Photos are generated once per colour and
 * seed and kept in a cache guarded by a mutex. That way the JPEG embedded in a PDF and the pixels
 * of a preview come from the same encoded image.
 */
#include "tools/demo/page_painter.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/sys/jpeg_image.h"

namespace demo {

namespace {

constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kSans = "Liberation Sans";
constexpr double kMargin = 56.0;
// The width of the text column, with the same margin on both sides.
constexpr double kBodyWidth = kPageWidth - 2 * kMargin;

void setColor(cairo_t* cr, const Rgb& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }
void setGray(cairo_t* cr, double v) { cairo_set_source_rgb(cr, v, v, v); }

// A lighter tint of a colour, mixed with white.
Rgb tint(const Rgb& c, double amount) {
  // Each channel moves toward 1 by the given fraction: amount 0 leaves the colour as it is, 1
  // gives white; a channel of 0.2 with amount 0.5 becomes 0.6.
  return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount};
}

void setFont(cairo_t* cr, const char* family, bool bold, double size, bool italic = false) {
  cairo_select_font_face(cr, family, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // The advance, not the ink width, is used so that words and spaces add up along a line exactly
  // as cairo moves the pen.
  return e.x_advance;
}

void showText(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// Right-aligns on `right` by starting the text one text width to the left of it.
void showRight(cairo_t* cr, double right, double y, const std::string& text) {
  showText(cr, right - textWidth(cr, text), y, text);
}

void showCentered(cairo_t* cr, double cx, double y, const std::string& text) {
  showText(cr, cx - textWidth(cr, text) / 2, y, text);
}

// Splits on single space characters only; runs of spaces give no empty words, and an empty or
// all-space text gives an empty list.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// Breaks a text into lines no wider than `width` in the current font.
std::vector<std::vector<std::string>> wrap(cairo_t* cr, const std::string& text, double width) {
  // The result always holds at least one line; empty text yields one empty line.
  std::vector<std::vector<std::string>> lines(1);
  const double space = textWidth(cr, " ");
  double used = 0;
  for (const auto& w : words(text)) {
    const double ww = textWidth(cr, w);
    // A line breaks only when it already holds a word, so a word wider than `width` still gets a
    // line of its own. For example, with width 100, a space of 3 and words of 60 and 40, the
    // second word needs 60+3+40 = 103 and starts a new line.
    if (!lines.back().empty() && used + space + ww > width) {
      lines.emplace_back();
      used = 0;
    }
    used += (lines.back().empty() ? 0 : space) + ww;
    lines.back().push_back(w);
  }
  return lines;
}

// A paragraph set justified (the last line flush left); returns the
// baseline below its last line.
double paragraph(cairo_t* cr, const std::string& text, double x, double y, double width, double lineHeight,
                 bool justify = true) {
  const auto lines = wrap(cr, text, width);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const auto& line = lines[l];
    double natural = 0;
    for (const auto& w : line) natural += textWidth(cr, w);
    const bool last = l + 1 == lines.size();
    // The space left over on a justified line is shared evenly between its words. For example,
    // width 300, natural 240 and 4 words give a gap of 20. Last lines and one-word lines use a
    // plain space.
    const double gap = (justify && !last && line.size() > 1) ? (width - natural) / double(line.size() - 1)
                                                             : textWidth(cr, " ");
    double cx = x;
    for (const auto& w : line) {
      showText(cr, cx, y, w);
      cx += textWidth(cr, w) + gap;
    }
    y += lineHeight;
  }
  // The returned baseline is one lineHeight below the last line drawn.
  return y;
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A new sub-path keeps the first arc from being joined to any current point by a straight
  // segment.
  cairo_new_sub_path(cr);
  // The corners run clockwise from the top right, each a quarter arc of radius r.
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void arrow(cairo_t* cr, double x0, double y0, double x1, double y1) {
  line(cr, x0, y0, x1, y1);
  // The head is a filled triangle whose two back corners lie 7 units behind the tip, at 0.4
  // radians on either side of the shaft direction.
  const double a = std::atan2(y1 - y0, x1 - x0);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x1 - 7 * std::cos(a - 0.4), y1 - 7 * std::sin(a - 0.4));
  cairo_line_to(cr, x1 - 7 * std::cos(a + 0.4), y1 - 7 * std::sin(a + 0.4));
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A label with a thin leader line to the point it names.
// The text stays inside the figure's width w: where it does not fit beside
// the leader's end it goes above it.
void label(cairo_t* cr, double w, double px, double py, double tx, double ty, const std::string& text) {
  setGray(cr, 0.2);
  cairo_set_line_width(cr, 0.6);
  line(cr, px, py, tx, ty);
  cairo_arc(cr, px, py, 1.5, 0, 2 * M_PI);
  cairo_fill(cr);
  setFont(cr, kSans, false, 8.5);
  const double tw = textWidth(cr, text);
  // Leader pointing left: the text is right-aligned at its end if it fits right of x = 0.
  // Otherwise it is centred above the end and clamped to the left edge.
  if (tx < px) {
    if (tx - 3 - tw >= 0) showRight(cr, tx - 3, ty + 3, text);
    else showText(cr, std::max(0.0, tx - tw / 2), ty - 4, text);
  } else {
    if (tx + 3 + tw <= w) showText(cr, tx + 3, ty + 3, text);
    else showText(cr, std::max(0.0, std::min(w - tw, tx - tw / 2)), ty - 4, text);
  }
}

void figureCell(cairo_t* cr, double w, double h) {
  // The cell's ellipse has radii of 24% of the width and 34% of the height, centred in the figure.
  const double cx = w / 2, cy = h / 2, rx = w * 0.24, ry = h * 0.34;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  // Unit circle under scaling gives an ellipse; the path survives cairo_restore, and the stroke
  // after it uses an unscaled line width of 3.
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0.86, 0.95, 0.82);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.2, 0.5, 0.2);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.75, 0.88, 0.97);  // vacuole
  cairo_save(cr);
  cairo_translate(cr, cx + rx * 0.15, cy + ry * 0.1);
  cairo_scale(cr, rx * 0.45, ry * 0.5);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.55, 0.35, 0.65);  // nucleus
  cairo_arc(cr, cx - rx * 0.5, cy - ry * 0.35, std::min(rx, ry) * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.25, 0.6, 0.25);  // chloroplasts
  // Seven chloroplasts sit at 0.8 of the radii, at angles 0.3 + 0.9·i; the "Chloroplast" label
  // below points at i = 2, angle 2.1.
  for (int i = 0; i < 7; ++i) {
    const double a = i * 0.9 + 0.3;
    cairo_save(cr);
    cairo_translate(cr, cx + std::cos(a) * rx * 0.8, cy + std::sin(a) * ry * 0.78);
    cairo_rotate(cr, a);
    cairo_scale(cr, 7, 4);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
  }
  label(cr, w, cx - rx * 0.5, cy - ry * 0.35, w * 0.2, h * 0.1, "Zellkern");
  label(cr, w, cx + rx * 0.15, cy + ry * 0.1, w * 0.8, h * 0.55, "Vakuole");
  // rx·0.97 puts the dot just inside the outer edge of the wall.
  label(cr, w, cx + rx * 0.97, cy - ry * 0.2, w * 0.8, h * 0.15, "Zellwand");
  label(cr, w, cx + std::cos(2.1) * rx * 0.8, cy + std::sin(2.1) * ry * 0.78, w * 0.2, h * 0.92, "Chloroplast");
}

void figureLeaf(cairo_t* cr, double w, double h) {
  const double cx = w / 2;
  cairo_move_to(cr, cx, h * 0.08);
  cairo_curve_to(cr, cx + w * 0.35, h * 0.2, cx + w * 0.3, h * 0.7, cx, h * 0.82);
  cairo_curve_to(cr, cx - w * 0.3, h * 0.7, cx - w * 0.35, h * 0.2, cx, h * 0.08);
  cairo_set_source_rgb(cr, 0.45, 0.72, 0.3);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.2, 0.45, 0.15);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.5);
  line(cr, cx, h * 0.1, cx, h * 0.95);
  cairo_set_line_width(cr, 0.8);
  for (int i = 1; i < 7; ++i) {
    const double y = h * (0.15 + i * 0.09);
    // Vein length follows a sine over the leaf height, so veins are longest in the middle. For
    // example, i = 1 gives y/h = 0.24 and a span of w·0.22·sin(0.2375π).
    const double span = w * 0.22 * std::sin(M_PI * (y / h - 0.05) / 0.8);
    line(cr, cx, y, cx + span, y - h * 0.06);
    line(cr, cx, y, cx - span, y - h * 0.06);
  }
  label(cr, w, cx + w * 0.12, h * 0.4, w * 0.85, h * 0.3, "Blattader");
  label(cr, w, cx, h * 0.9, w * 0.7, h * 0.92, "Blattstiel");
  label(cr, w, cx - w * 0.2, h * 0.5, w * 0.12, h * 0.6, "Blattfläche");
}

void axes(cairo_t* cr, double x0, double y0, double x1, double y1) {
  setGray(cr, 0.15);
  cairo_set_line_width(cr, 1.2);
  arrow(cr, x0, y0, x0, y1);
  arrow(cr, x0, y0, x1, y0);
}

void figureBarChart(cairo_t* cr, double w, double h, const Rgb& accent) {
  const double x0 = w * 0.12, y0 = h * 0.85, top = h * 0.08, right = w * 0.95;
  static constexpr double kValues[] = {0.35, 0.55, 0.8, 0.62, 0.9, 0.45};
  static constexpr const char* kLabels[] = {"A", "B", "C", "D", "E", "F"};
  setGray(cr, 0.85);
  cairo_set_line_width(cr, 0.5);
  // Grid lines are spaced (y0 - top)/4.5, so the fourth sits below the axis arrow's tip; the
  // numbers 0 to 20 drawn below use the same spacing.
  for (int i = 1; i <= 4; ++i) line(cr, x0, y0 - (y0 - top) * i / 4.5, right, y0 - (y0 - top) * i / 4.5);
  // Six bars share width (right - x0)/6.5. Each starts 0.35 step into its slot and is 0.6 step
  // wide, leaving room after the last bar.
  const double step = (right - x0) / 6.5;
  for (int i = 0; i < 6; ++i) {
    const double x = x0 + step * (i + 0.35), bh = (y0 - top) * kValues[i] * 0.95;
    // Odd bars get a lighter tint of the accent so neighbours stay apart.
    setColor(cr, i % 2 ? tint(accent, 0.35) : accent);
    cairo_rectangle(cr, x, y0 - bh, step * 0.6, bh);
    cairo_fill(cr);
    setGray(cr, 0.2);
    setFont(cr, kSans, false, 8.5);
    showCentered(cr, x + step * 0.3, y0 + 12, kLabels[i]);
  }
  axes(cr, x0, y0, right, top);
  setFont(cr, kSans, false, 8.5);
  for (int i = 0; i <= 4; ++i) showRight(cr, x0 - 4, y0 - (y0 - top) * i / 4.5 + 3, std::to_string(i * 5));
}

void figureCircuit(cairo_t* cr, double w, double h) {
  // The wire loop leaves three gaps: the top between 0.42w and 0.58w for the battery, the right
  // between 0.4h and 0.6h for the lamp, and the bottom between 0.4w and 0.6w for the switch.
  const double l = w * 0.18, r = w * 0.82, t = h * 0.2, b = h * 0.8;
  setGray(cr, 0.1);
  cairo_set_line_width(cr, 2);
  line(cr, l, t, w * 0.42, t);
  line(cr, w * 0.58, t, r, t);
  line(cr, r, t, r, h * 0.4);
  line(cr, r, h * 0.6, r, b);
  line(cr, r, b, w * 0.6, b);
  line(cr, w * 0.4, b, l, b);
  line(cr, l, b, l, t);
  // battery
  cairo_set_line_width(cr, 3);
  line(cr, w * 0.47, t - 16, w * 0.47, t + 16);
  cairo_set_line_width(cr, 6);
  line(cr, w * 0.53, t - 9, w * 0.53, t + 9);
  // lamp
  cairo_set_line_width(cr, 2);
  // The lamp's radius of 0.1h exactly spans the right-hand gap, so the wires meet its rim.
  cairo_arc(cr, r, h * 0.5, h * 0.1, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 0.95, 0.6);
  cairo_fill_preserve(cr);
  setGray(cr, 0.1);
  cairo_stroke(cr);
  // The cross arms reach 0.7 r along each axis; 0.7·√2 ≈ 0.99 keeps their ends inside the circle.
  const double d = h * 0.1 * 0.7;
  line(cr, r - d, h * 0.5 - d, r + d, h * 0.5 + d);
  line(cr, r - d, h * 0.5 + d, r + d, h * 0.5 - d);
  // switch
  line(cr, w * 0.4, b, w * 0.58, b - 18);
  cairo_arc(cr, w * 0.4, b, 3, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, w * 0.6, b, 3, 0, 2 * M_PI);
  cairo_fill(cr);
  setFont(cr, kSans, false, 9);
  showCentered(cr, w / 2, t - 24, "Batterie 4,5 V");
  showRight(cr, r - h * 0.1 - 6, h * 0.5 + 3, "Lampe");  // left of the lamp, clear of the wire
  showCentered(cr, w / 2, b + 18, "Schalter");
  cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
  cairo_set_line_width(cr, 1.2);
  arrow(cr, l + 12, h * 0.65, l + 12, h * 0.35);
  setFont(cr, kSans, false, 8);
  showText(cr, l + 18, h * 0.5 + 3, "Strom");
}

void figureLens(cairo_t* cr, double w, double h) {
  const double cy = h / 2, cx = w / 2, fx = cx + w * 0.22;
  setGray(cr, 0.4);
  cairo_set_line_width(cr, 0.8);
  const double dashes[] = {6, 3};
  cairo_set_dash(cr, dashes, 2, 0);
  line(cr, w * 0.04, cy, w * 0.96, cy);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, w * 0.03, h * 0.4);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 0.6, 0.8, 1.0, 0.7);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.7);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.9, 0.5, 0.0);
  cairo_set_line_width(cr, 1.3);
  for (int i = -2; i <= 2; ++i) {
    const double y = cy + i * h * 0.12;
    line(cr, w * 0.06, y, cx, y);
    // Each outgoing ray is the line from the point where the incoming ray hits the lens through
    // the focus (fx, cy), extended to ex. The ray on the axis (i = 0) stays on it.
    const double ex = w * 0.94, ey = cy + (cy - y) * (ex - fx) / (fx - cx);
    arrow(cr, cx, y, ex, ey);
  }
  setGray(cr, 0.1);
  cairo_arc(cr, fx, cy, 3, 0, 2 * M_PI);
  cairo_fill(cr);
  // The second focus is mirrored through the lens centre.
  cairo_arc(cr, cx - (fx - cx), cy, 3, 0, 2 * M_PI);
  cairo_fill(cr);
  setFont(cr, kSans, true, 10);
  showText(cr, fx - 4, cy + 16, "F");
  showText(cr, cx - (fx - cx) - 4, cy + 16, "F");
  setFont(cr, kSans, false, 8.5);
  showText(cr, cx + 8, h * 0.08, "Sammellinse");
  showText(cr, w * 0.7, cy - 6, "optische Achse");
}

void figureLineGraph(cairo_t* cr, double w, double h, const Rgb& accent) {
  const double x0 = w * 0.12, y0 = h * 0.85, top = h * 0.08, right = w * 0.94;
  setGray(cr, 0.88);
  cairo_set_line_width(cr, 0.5);
  for (int i = 1; i < 10; ++i) line(cr, x0 + (right - x0) * i / 10, y0, x0 + (right - x0) * i / 10, top);
  for (int i = 1; i < 6; ++i) line(cr, x0, y0 - (y0 - top) * i / 6, right, y0 - (y0 - top) * i / 6);
  setColor(cr, accent);
  cairo_set_line_width(cr, 2);
  static constexpr double kPoints[] = {0.1, 0.3, 0.47, 0.6, 0.7, 0.77, 0.82, 0.85, 0.87, 0.88};
  for (int i = 0; i < 10; ++i) {
    // Points sit in the middle of each of the ten grid columns; the same coordinates are computed
    // again below for the dots.
    const double x = x0 + (right - x0) * (i + 0.5) / 10, y = y0 - (y0 - top) * kPoints[i];
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_stroke(cr);
  for (int i = 0; i < 10; ++i) {
    const double x = x0 + (right - x0) * (i + 0.5) / 10, y = y0 - (y0 - top) * kPoints[i];
    cairo_arc(cr, x, y, 3, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // The axes reach a little past the grid so the arrow heads stand clear of it.
  axes(cr, x0, y0, right + 8, top - 6);
  setFont(cr, kSans, false, 8.5);
  showRight(cr, right + 8, y0 + 14, "Zeit in min");
  showText(cr, x0 + 6, top, "Temperatur in °C");
}

void sun(cairo_t* cr, double x, double y, double r) {
  cairo_set_source_rgb(cr, 1.0, 0.8, 0.1);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_line_width(cr, 2);
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    line(cr, x + std::cos(a) * r * 1.3, y + std::sin(a) * r * 1.3, x + std::cos(a) * r * 1.7,
         y + std::sin(a) * r * 1.7);
  }
}

void figurePlant(cairo_t* cr, double w, double h) {
  const double ground = h * 0.72, cx = w * 0.45;
  cairo_set_source_rgb(cr, 0.62, 0.45, 0.3);
  cairo_rectangle(cr, 0, ground, w, h - ground);
  cairo_fill(cr);
  sun(cr, w * 0.85, h * 0.16, h * 0.07);
  cairo_set_source_rgb(cr, 0.9, 0.85, 0.75);  // roots
  cairo_set_line_width(cr, 1.5);
  // Seven roots fan out from the stem base; outer ones are 6 units shorter per step from the
  // centre.
  for (int i = -3; i <= 3; ++i) line(cr, cx, ground, cx + i * w * 0.04, ground + h * 0.18 - std::abs(i) * 6);
  cairo_set_source_rgb(cr, 0.25, 0.55, 0.2);
  cairo_set_line_width(cr, 4);
  line(cr, cx, ground, cx, h * 0.25);
  // Two leaves per side, the upper one 0.16h above the lower, each a closed pair of Bézier curves.
  for (int side = -1; side <= 1; side += 2) {
    for (int k = 0; k < 2; ++k) {
      const double y = ground - h * (0.12 + k * 0.16);
      cairo_move_to(cr, cx, y);
      cairo_curve_to(cr, cx + side * w * 0.08, y - h * 0.1, cx + side * w * 0.18, y - h * 0.06, cx + side * w * 0.2,
                     y - h * 0.02);
      cairo_curve_to(cr, cx + side * w * 0.12, y + h * 0.02, cx + side * w * 0.05, y + h * 0.02, cx, y);
      cairo_fill(cr);
    }
  }
  cairo_set_source_rgb(cr, 0.9, 0.3, 0.4);
  for (int i = 0; i < 6; ++i) {
    const double a = i * M_PI / 3;
    cairo_arc(cr, cx + std::cos(a) * 12, h * 0.22 + std::sin(a) * 12, 9, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 1, 0.85, 0.2);
  cairo_arc(cr, cx, h * 0.22, 8, 0, 2 * M_PI);
  cairo_fill(cr);
  label(cr, w, cx + 14, h * 0.22, w * 0.62, h * 0.1, "Blüte");
  label(cr, w, cx + w * 0.15, ground - h * 0.14, w * 0.72, ground - h * 0.2, "Laubblatt");
  label(cr, w, cx, ground - h * 0.32, w * 0.15, h * 0.4, "Sprossachse");
  label(cr, w, cx - w * 0.08, ground + h * 0.1, w * 0.12, h * 0.93, "Wurzel");
}

void figureMagnet(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2, mw = w * 0.36, mh = h * 0.16;
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.55);
  cairo_set_line_width(cr, 0.8);
  for (int i = 1; i <= 4; ++i) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Four concentric ellipses grow faster in height than in width, giving the field lines around
    // the bar.
    cairo_scale(cr, mw * (0.55 + i * 0.14), mh * (0.6 + i * 0.75));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0.85, 0.15, 0.15);
  // The bar is split in its middle: the north half on the left, the south half on the right.
  cairo_rectangle(cr, cx - mw / 2, cy - mh / 2, mw / 2, mh);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.15, 0.35, 0.8);
  cairo_rectangle(cr, cx, cy - mh / 2, mw / 2, mh);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  setFont(cr, kSans, true, mh * 0.6);
  showCentered(cr, cx - mw / 4, cy + mh * 0.2, "N");
  showCentered(cr, cx + mw / 4, cy + mh * 0.2, "S");
  setGray(cr, 0.2);
  setFont(cr, kSans, false, 8.5);
  showText(cr, w * 0.04, h * 0.1, "Feldlinien");
}

void figureWaterCycle(cairo_t* cr, double w, double h) {
  cairo_set_source_rgb(cr, 0.85, 0.93, 1.0);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.2, 0.45, 0.8);
  cairo_rectangle(cr, 0, h * 0.75, w * 0.55, h * 0.25);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.45, 0.6, 0.3);
  cairo_move_to(cr, w * 0.55, h);
  cairo_line_to(cr, w * 0.55, h * 0.75);
  cairo_line_to(cr, w * 0.8, h * 0.4);
  cairo_line_to(cr, w, h * 0.55);
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
  cairo_fill(cr);
  sun(cr, w * 0.1, h * 0.15, h * 0.06);
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.97);
  for (int i = 0; i < 4; ++i) {
    cairo_arc(cr, w * (0.5 + i * 0.06), h * 0.18, h * 0.07, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.2, 0.35, 0.7);
  cairo_set_line_width(cr, 1.5);
  for (int i = 0; i < 6; ++i) line(cr, w * (0.6 + i * 0.04), h * 0.3, w * (0.58 + i * 0.04), h * 0.4);
  cairo_set_source_rgb(cr, 0.8, 0.2, 0.2);
  cairo_set_line_width(cr, 2);
  arrow(cr, w * 0.3, h * 0.7, w * 0.42, h * 0.3);
  arrow(cr, w * 0.85, h * 0.6, w * 0.6, h * 0.8);
  setGray(cr, 0.1);
  setFont(cr, kSans, false, 9);
  showText(cr, w * 0.12, h * 0.5, "Verdunstung");
  showText(cr, w * 0.72, h * 0.33, "Niederschlag");
  showText(cr, w * 0.62, h * 0.92, "Abfluss");
  showText(cr, w * 0.2, h * 0.92, "Meer");
}

void figureThermometer(cairo_t* cr, double w, double h, const Rgb& accent) {
  const double cx = w * 0.3, top = h * 0.08, bottom = h * 0.8;
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_set_line_width(cr, 2);
  roundedRect(cr, cx - 8, top, 16, bottom - top, 8);
  cairo_stroke(cr);
  cairo_arc(cr, cx, bottom + 10, 16, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
  cairo_fill(cr);
  // The red column starts 35% down the tube and reaches 6 units past the tube's bottom into the
  // bulb.
  cairo_rectangle(cr, cx - 4, top + (bottom - top) * 0.35, 8, (bottom - top) * 0.65 + 6);
  cairo_fill(cr);
  setGray(cr, 0.1);
  cairo_set_line_width(cr, 0.8);
  setFont(cr, kSans, false, 8);
  for (int i = 0; i <= 10; ++i) {
    // Ticks are spaced by 1/10.5 of the tube, so the top tick stays below its rounded end. Every
    // fifth tick is longer, and every second one is labelled, from -20 to 80 °C.
    const double y = bottom - (bottom - top) * i / 10.5;
    line(cr, cx + 10, y, cx + (i % 5 ? 16 : 22), y);
    if (i % 2 == 0) showText(cr, cx + 26, y + 3, std::to_string(i * 10 - 20) + " °C");
  }
  setColor(cr, accent);
  setFont(cr, kSans, true, 10);
  showText(cr, w * 0.55, h * 0.3, "Siedepunkt: 100 °C");
  showText(cr, w * 0.55, h * 0.6, "Gefrierpunkt: 0 °C");
}

// A small deterministic generator for the photos' noise.
class Noise {
 public:
  // A linear congruential generator; the seed is spread by a multiplier so neighbouring seeds
  // start far apart.
  explicit Noise(uint32_t seed) : fState(seed * 2654435761u + 12345u) {}
  double next() {
    fState = fState * 1664525u + 1013904223u;
    // The top 24 bits of the state over 2^24 give a value in [0, 1).
    return double(fState >> 8) / double(1u << 24);
  }

 private:
  uint32_t fState;
};

// A smooth ridge line: a sum of sines with seeded phases.
double ridge(double x, double phase, double scale) {
  // The weights add up to 1, so the result stays within [-1, 1].
  return std::sin(x * 0.011 * scale + phase) * 0.5 + std::sin(x * 0.027 * scale + phase * 2.3) * 0.3 +
         std::sin(x * 0.061 * scale + phase * 4.1) * 0.2;
}

struct Photo {
  std::string jpeg;
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface{nullptr, cairo_surface_destroy};
};

// The photos are made once per seed and kept: the same picture goes into the
// PDF (as its JPEG bytes) and into the previews.
const Photo& photo(const Rgb& accent, int seed) {
  // The cache is shared by every caller and thread. Entries are never removed and std::map nodes
  // do not move, so the returned references stay valid.
  static std::mutex mutex;
  static std::map<std::tuple<int, int, int, int>, Photo> photos;
  // Colours are keyed at 1/255 steps, so accents that differ by less than that share a photo.
  const std::tuple<int, int, int, int> key{int(accent.r * 255), int(accent.g * 255), int(accent.b * 255), seed};
  std::lock_guard<std::mutex> lock(mutex);
  auto it = photos.find(key);
  if (it != photos.end()) return it->second;
  Photo p;
  constexpr int kW = 480, kH = 320;
  // The picture is encoded and decoded again so the preview surface shows the same lossy pixels as
  // the JPEG that goes into the PDF.
  p.jpeg = catalog::sys::encodeJpeg(photoBitmap(kW, kH, accent, seed), {.quality = 88});
  const auto decoded = catalog::sys::decodeJpeg(p.jpeg);
  p.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH));
  cairo_surface_t* surface = p.surface.get();
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // If decoding fails, no rows are copied.
  for (int y = 0; y < kH && decoded; ++y) {
    auto* dst = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const uint8_t* src = decoded->row(y);
    // Bitmap rows hold bytes in B, G, R order; byte 2 goes to bits 16–23 and byte 0 to the low
    // byte, the layout of a cairo RGB24 pixel.
    for (int x = 0; x < kW; ++x) dst[x] = uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
  }
  // cairo must be told the pixels changed after writing straight into its buffer.
  cairo_surface_mark_dirty(surface);
  // The PDF surface embeds these bytes as they are (a DCT-encoded image).
  auto* bytes = new std::string(p.jpeg);
  cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(bytes->data()),
                              bytes->size(), [](void* b) { delete static_cast<std::string*>(b); }, bytes);
  return photos.emplace(key, std::move(p)).first->second;
}

void figurePhoto(cairo_t* cr, double w, double h, const Rgb& accent, int seed) {
  cairo_surface_t* surface = photo(accent, seed).surface.get();
  const double sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  // The larger ratio makes the photo cover the whole box, and paintFigure's clip cuts the excess.
  // For example, a 300×150 box against 480×320 gives scale 0.625, a 300×200 image and a vertical
  // offset of -25.
  const double scale = std::max(w / sw, h / sh);
  cairo_save(cr);
  cairo_translate(cr, (w - sw * scale) / 2, (h - sh * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

catalog::sys::Bitmap24 photoBitmap(int w, int h, const Rgb& accent, int seed) {
  catalog::sys::Bitmap24 bitmap(w, h);
  // Everything is drawn from this one generator in a fixed order (three phases, sun position, then
  // one grain per pixel in row order). Changing the number or order of draws changes the whole
  // picture.
  Noise noise(uint32_t(seed) + 7u);
  const double phase1 = noise.next() * 6.28, phase2 = noise.next() * 6.28, phase3 = noise.next() * 6.28;
  const double sunX = w * (0.2 + 0.6 * noise.next()), sunY = h * (0.15 + 0.15 * noise.next());
  const auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
  // The skylines depend on the column only.
  const auto columns = static_cast<std::size_t>(w);
  // The three ridge lines depend only on x, so they are computed once per column.
  std::vector<double> farLine(columns), nearLine(columns), meadowLine(columns);
  for (int x = 0; x < w; ++x) {
    farLine[std::size_t(x)] = h * (0.52 + 0.08 * ridge(x, phase1, 1.0));
    nearLine[std::size_t(x)] = h * (0.66 + 0.07 * ridge(x, phase2, 1.7));
    meadowLine[std::size_t(x)] = h * (0.82 + 0.03 * ridge(x, phase3, 3.1));
  }
  double treeX[5], treeY[5];
  for (int t = 0; t < 5; ++t) {
    treeX[t] = w * (0.1 + 0.2 * t + 0.07 * std::sin(phase2 * (t + 1)));
    // Each crown centre sits 0.05h above the near-hill line at its x, using the same formula as
    // nearLine.
    treeY[t] = h * (0.66 + 0.07 * ridge(treeX[t], phase2, 1.7)) - h * 0.05;
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bitmap.row(y);
    for (int x = 0; x < w; ++x) {
      const double fy = double(y) / h;
      // Sky: deep blue at the top to a hazy light near the horizon, and the sun.
      double r = mix(0.25, 0.80, fy * 1.6), g = mix(0.45, 0.88, fy * 1.6), b = mix(0.85, 0.95, fy * 1.6);
      const double d = std::hypot(x - sunX, y - sunY) / (h * 0.08);
      // The glow falls off as a Gaussian of the distance in units of 8% of the height.
      const double glow = std::exp(-d * d * 0.35);
      r = mix(r, 1.0, glow), g = mix(g, 0.95, glow), b = mix(b, 0.75, glow);
      // Far hills, near hills tinted by the accent, and a meadow.
      const double far = farLine[std::size_t(x)];
      const double nearHill = nearLine[std::size_t(x)];
      const double meadow = meadowLine[std::size_t(x)];
      const double grain = noise.next() - 0.5;
      // The layers overwrite each other in order: far hills, then near hills, meadow, and trees
      // last.
      if (y > far) r = 0.42 + 0.1 * fy, g = 0.55 + 0.05 * fy, b = 0.62;
      if (y > nearHill) {
        r = mix(0.20, accent.r, 0.35) + 0.08 * grain;
        g = mix(0.45, accent.g, 0.35) + 0.10 * grain;
        b = mix(0.18, accent.b, 0.35) + 0.06 * grain;
      }
      if (y > meadow) {
        const double blade = std::sin(x * 0.9 + y * 0.3) * 0.05;
        r = 0.35 + 0.15 * grain + blade, g = 0.62 + 0.12 * grain + blade, b = 0.22 + 0.08 * grain;
      }
      // Trees: dark round crowns on the near hills.
      for (int t = 0; t < 5; ++t) {
        const double dx = x - treeX[t], dy = (y - treeY[t]) * 1.2, radius = h * 0.055;
        if (dx * dx + dy * dy < radius * radius) r = 0.10 + 0.05 * grain, g = 0.30 + 0.08 * grain, b = 0.12;
      }
      // Grain and blades can push channels past 0 or 1, so each is clamped before scaling to a
      // byte.
      row[3 * x] = uint8_t(std::clamp(b, 0.0, 1.0) * 255);
      row[3 * x + 1] = uint8_t(std::clamp(g, 0.0, 1.0) * 255);
      row[3 * x + 2] = uint8_t(std::clamp(r, 0.0, 1.0) * 255);
    }
  }
  return bitmap;
}

void paintFigure(cairo_t* cr, FigureKind kind, double w, double h, const Rgb& accent, int seed) {
  // The clip and all state changes of the figure painters are undone by the restore, so nothing
  // leaks into the caller's drawing.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  switch (kind) {
    case FigureKind::photo: figurePhoto(cr, w, h, accent, seed); break;
    case FigureKind::cell: figureCell(cr, w, h); break;
    case FigureKind::leaf: figureLeaf(cr, w, h); break;
    case FigureKind::barChart: figureBarChart(cr, w, h, accent); break;
    case FigureKind::circuit: figureCircuit(cr, w, h); break;
    case FigureKind::lens: figureLens(cr, w, h); break;
    case FigureKind::lineGraph: figureLineGraph(cr, w, h, accent); break;
    case FigureKind::plant: figurePlant(cr, w, h); break;
    case FigureKind::magnet: figureMagnet(cr, w, h); break;
    case FigureKind::waterCycle: figureWaterCycle(cr, w, h); break;
    case FigureKind::thermometer: figureThermometer(cr, w, h, accent); break;
  }
  cairo_restore(cr);
}

namespace {

// A framed figure with its caption below; returns the height used.
double figureBox(cairo_t* cr, const Figure& f, double x, double y, double w, double h, const Rgb& accent,
                 int number) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, x + 6, y + 6);
  paintFigure(cr, f.kind, w - 12, h - 12, accent, f.seed);
  cairo_restore(cr);
  setColor(cr, tint(accent, 0.3));
  cairo_set_line_width(cr, 0.8);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
  setFont(cr, kSans, true, 8.5);
  setColor(cr, accent);
  const std::string tag = "Abb. " + std::to_string(number) + " ";
  showText(cr, x, y + h + 12, tag);
  setGray(cr, 0.25);
  setFont(cr, kSans, false, 8.5);
  const double after = paragraph(cr, f.caption, x + textWidth(cr, tag) + 4, y + h + 12,
                                 w - textWidth(cr, tag) - 4, 11, false);
  return after - y + 4;
}

void pageFrame(cairo_t* cr, const BookPage& p) {
  // Even pages carry the running head on the left and the tab and page number at the left edge;
  // odd pages mirror this.
  const bool even = p.number % 2 == 0;
  const double outerX = even ? kMargin : kPageWidth - kMargin;
  setFont(cr, kSans, false, 8);
  setGray(cr, 0.4);
  if (even) {
    showText(cr, kMargin, 38, p.runningHead);
    showRight(cr, kPageWidth - kMargin, 38, p.bookTitle);
  } else {
    showText(cr, kMargin, 38, p.bookTitle);
    showRight(cr, kPageWidth - kMargin, 38, p.runningHead);
  }
  setColor(cr, p.accent);
  cairo_set_line_width(cr, 1);
  line(cr, kMargin, 44, kPageWidth - kMargin, 44);
  // The chapter tab at the outer edge.
  const double tabY = 110 + (p.chapterIndex % 6) * 90;
  cairo_rectangle(cr, even ? 0 : kPageWidth - 16, tabY, 16, 70);
  cairo_fill(cr);
  // The tab is left unnumbered only on non-opener pages of chapter 0.
  if (!p.openerNumber.empty() || p.chapterIndex > 0) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    setFont(cr, kSans, true, 10);
    showCentered(cr, even ? 8 : kPageWidth - 8, tabY + 40, std::to_string(p.chapterIndex));
  }
  // Page number in a coloured square at the outer foot.
  setColor(cr, p.accent);
  // The page number box sits against the outer margin: on even pages it starts at it, on odd pages
  // it ends at it.
  const double boxX = even ? outerX : outerX - 26;
  cairo_rectangle(cr, boxX, kPageHeight - 44, 26, 20);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  setFont(cr, kSans, true, 10);
  showCentered(cr, boxX + 13, kPageHeight - 30, std::to_string(p.number));
}

double contentsPage(cairo_t* cr, const BookPage& p, double y) {
  setColor(cr, p.accent);
  setFont(cr, kSans, true, 28);
  showText(cr, kMargin, y + 20, "Inhalt");
  y += 60;
  for (const auto& [text, page] : p.contents) {
    // Entries without a dot are chapters; others are indented 24 units per dot, so "1.2" gets 24
    // and "1.2.1" gets 48.
    const bool chapter = text.find('.') == std::string::npos;
    const double indent = chapter ? 0 : 24.0 * double(std::count(text.begin(), text.end(), '.'));
    if (chapter) y += 8;
    setFont(cr, kSans, chapter, chapter ? 12 : 10.5);
    if (chapter) setColor(cr, p.accent);
    else setGray(cr, 0.1);
    showText(cr, kMargin + indent, y, text);
    const std::string num = std::to_string(page);
    showRight(cr, kPageWidth - kMargin, y, num);
    setGray(cr, 0.6);
    const double from = kMargin + indent + textWidth(cr, text) + 6;
    const double to = kPageWidth - kMargin - textWidth(cr, num) - 6;
    // Dot leaders run every 5 units between the entry text and its page number; if the gap is too
    // small, none are drawn.
    for (double x = from; x < to; x += 5) {
      cairo_arc(cr, x, y - 2, 0.6, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    y += chapter ? 20 : 17;
  }
  return y;
}

}  // namespace

void paintBookPage(cairo_t* cr, const BookPage& p) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  pageFrame(cr, p);
  // Content starts below the header rule drawn at 44.
  double y = 66;
  if (!p.contents.empty()) {
    // A contents page carries nothing but the contents list.
    contentsPage(cr, p, y);
    return;
  }
  if (!p.openerNumber.empty()) {
    setColor(cr, p.accent);
    // The opener band fills the full page width below the header, and the text continues below it
    // at 236.
    cairo_rectangle(cr, 0, 56, kPageWidth, 150);
    cairo_fill(cr);
    setColor(cr, tint(p.accent, 0.25));
    cairo_arc(cr, kPageWidth - 110, 130, 60, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    setFont(cr, kSans, true, 64);
    const double numberWidth = textWidth(cr, p.openerNumber);
    showText(cr, kMargin, 150, p.openerNumber);
    setFont(cr, kSans, true, 26);
    showText(cr, kMargin + numberWidth + 18, 150, p.openerTitle);
    y = 236;
  }
  if (!p.heading.empty()) {
    setColor(cr, p.accent);
    setFont(cr, kSans, true, 16);
    showText(cr, kMargin, y + 10, p.heading);
    y += 34;
  }
  // Figure numbers start from the page number modulo 7: page 12 starts at Abb. 6.
  int figureNumber = p.number % 7 + 1;
  const double lineHeight = 14.5;
  for (std::size_t i = 0; i < p.paragraphs.size(); ++i) {
    setGray(cr, 0.08);
    setFont(cr, kSerif, false, 10.5);
    y = paragraph(cr, p.paragraphs[i], kMargin, y, kBodyWidth, lineHeight) + 6;
    // Figures go only after the first paragraph, and at most two are drawn. One figure is centred
    // at 70% of the column and 200 high; two share the column side by side, 170 high.
    if (i == 0 && !p.figures.empty()) {
      const double gap = 14;
      const double w = p.figures.size() == 1 ? kBodyWidth * 0.7 : (kBodyWidth - gap) / 2;
      const double x0 = p.figures.size() == 1 ? kMargin + (kBodyWidth - w) / 2 : kMargin;
      const double h = p.figures.size() == 1 ? 200 : 170;
      double used = 0;
      for (std::size_t f = 0; f < p.figures.size() && f < 2; ++f) {
        used = std::max(used, figureBox(cr, p.figures[f], x0 + f * (w + gap), y + 4, w, h, p.accent,
                                        figureNumber++));
      }
      y += used + 16;
    }
  }
  if (!p.merke.empty()) {
    setFont(cr, kSerif, false, 10.5);
    // The box height is measured by wrapping with the same font and width the paragraph below
    // uses, plus 30 for the title and padding.
    const double h = double(wrap(cr, p.merke, kBodyWidth - 40).size()) * lineHeight + 30;
    setColor(cr, tint(p.accent, 0.85));
    cairo_rectangle(cr, kMargin, y, kBodyWidth, h);
    cairo_fill(cr);
    setColor(cr, p.accent);
    cairo_rectangle(cr, kMargin, y, 5, h);
    cairo_fill(cr);
    setFont(cr, kSans, true, 10);
    showText(cr, kMargin + 18, y + 16, p.boxTitle);
    setGray(cr, 0.08);
    setFont(cr, kSerif, false, 10.5);
    paragraph(cr, p.merke, kMargin + 18, y + 32, kBodyWidth - 40, lineHeight);
    y += h + 16;
  }
  if (!p.tasks.empty()) {
    setColor(cr, p.accent);
    setFont(cr, kSans, true, 12);
    showText(cr, kMargin, y + 8, "Aufgaben");
    y += 26;
    // Tasks stop once y comes within 80 units of the page foot; later tasks are not drawn.
    for (std::size_t t = 0; t < p.tasks.size() && y < kPageHeight - 80; ++t) {
      setColor(cr, p.accent);
      cairo_rectangle(cr, kMargin, y - 10, 14, 14);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      setFont(cr, kSans, true, 9);
      showCentered(cr, kMargin + 7, y + 1, std::to_string(t + 1));
      setGray(cr, 0.08);
      setFont(cr, kSerif, false, 10.5);
      y = paragraph(cr, p.tasks[t], kMargin + 22, y, kBodyWidth - 22, lineHeight, false) + 4;
    }
  }
  // The tip is drawn only if at least 140 units remain; its height is measured with the same font
  // and width as the text set into it.
  if (!p.tip.empty() && y < kPageHeight - 140) {
    y += 14;
    setFont(cr, kSans, false, 10);
    const double h = double(wrap(cr, p.tip, kBodyWidth - 70).size()) * 14 + 18;
    setGray(cr, 0.94);
    roundedRect(cr, kMargin, y, kBodyWidth, h, 8);
    cairo_fill(cr);
    setColor(cr, p.accent);
    cairo_arc(cr, kMargin + 24, y + h / 2, 13, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    setFont(cr, kSerif, true, 18);
    showCentered(cr, kMargin + 24, y + h / 2 + 6, "i");
    setGray(cr, 0.15);
    setFont(cr, kSans, false, 10);
    paragraph(cr, p.tip, kMargin + 50, y + 22, kBodyWidth - 70, 14, false);
  }
}

void paintCover(cairo_t* cr, const Cover& c) {
  // The background runs from the accent at the top to 60% of it at the foot.
  const Rgb dark = {c.accent.r * 0.6, c.accent.g * 0.6, c.accent.b * 0.6};
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, kPageHeight);
  cairo_pattern_add_color_stop_rgb(bg, 0, c.accent.r, c.accent.g, c.accent.b);
  cairo_pattern_add_color_stop_rgb(bg, 1, dark.r, dark.g, dark.b);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);
  if (c.backCover) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    setFont(cr, kSans, true, 22);
    showText(cr, 60, 120, c.title);
    setFont(cr, kSerif, false, 12);
    paragraph(cr, c.blurb, 60, 170, kPageWidth - 120, 18);
    // The bar code with the ISBN below it.
    cairo_rectangle(cr, 360, 680, 180, 110);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    unsigned seed = 7;
    // Bar widths (1 to 3) and gaps (2 to 4) come from a generator seeded by a hash of the ISBN
    // text, so an ISBN always gets the same stripes.
    for (const char ch : c.isbn) seed = seed * 31 + static_cast<unsigned char>(ch);
    for (double x = 372; x < 528;) {
      seed = seed * 1103515245u + 12345u;
      const double bw = 1 + (seed >> 16) % 3;
      cairo_rectangle(cr, x, 692, bw, 70);
      cairo_fill(cr);
      x += bw + 1 + (seed >> 20) % 3;
    }
    setFont(cr, kSans, false, 9);
    showCentered(cr, 450, 778, "ISBN " + c.isbn);
    cairo_set_source_rgb(cr, 1, 1, 1);
    setFont(cr, kSans, true, 12);
    showText(cr, 60, 780, c.vendor);
    return;
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  roundedRect(cr, 40, 60, kPageWidth - 80, 170, 12);
  cairo_fill(cr);
  setColor(cr, dark);
  setFont(cr, kSans, true, 40);
  showText(cr, 64, 130, c.title);
  setFont(cr, kSans, false, 20);
  setColor(cr, c.accent);
  showText(cr, 64, 170, c.subtitle);
  setFont(cr, kSans, true, 16);
  setGray(cr, 0.3);
  showText(cr, 64, 205, c.level);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The white disc is 5 units larger than the clip circle, leaving a white ring around the figure.
  cairo_arc(cr, kPageWidth / 2, 470, 190, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_arc(cr, kPageWidth / 2, 470, 185, 0, 2 * M_PI);
  cairo_clip(cr);
  // Small enough that the figure's labels stay inside the circle.
  cairo_translate(cr, kPageWidth / 2 - 135, 470 - 120);
  paintFigure(cr, c.motif, 270, 240, c.accent);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, kPageHeight - 100, kPageWidth, 100);
  cairo_fill(cr);
  setColor(cr, dark);
  setFont(cr, kSans, true, 22);
  showText(cr, 48, kPageHeight - 48, c.vendor);
  setFont(cr, kSans, false, 10);
  setGray(cr, 0.35);
  showRight(cr, kPageWidth - 48, kPageHeight - 48, "ISBN " + c.isbn);
}

void paintWorksheet(cairo_t* cr, const Worksheet& s) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  setColor(cr, s.accent);
  cairo_rectangle(cr, 40, 40, kPageWidth - 80, 30);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  setFont(cr, kSans, true, 13);
  showText(cr, 52, 60, s.kind);
  showRight(cr, kPageWidth - 52, 60, s.code);
  setGray(cr, 0.1);
  setFont(cr, kSans, true, 20);
  showText(cr, 40, 104, s.title);
  setFont(cr, kSans, false, 9);
  setGray(cr, 0.35);
  showText(cr, 40, 130, "Name:");
  showText(cr, 300, 130, "Klasse:");
  showText(cr, 420, 130, "Datum:");
  cairo_set_line_width(cr, 0.6);
  line(cr, 72, 131, 290, 131);
  line(cr, 334, 131, 410, 131);
  line(cr, 452, 131, kPageWidth - 40, 131);
  setGray(cr, 0.1);
  setFont(cr, kSerif, false, 11);
  double y = paragraph(cr, s.intro, 40, 160, kPageWidth - 80, 15) + 6;
  // The figure box is always 180 high; the fixed step of 220 below leaves room for its caption.
  figureBox(cr, s.figure, 120, y, kPageWidth - 240, 180, s.accent, 1);
  y += 220;
  const bool solution = !s.answers.empty();
  // Tasks stop once y comes within 120 units of the foot; each task takes its text plus 72 units
  // for three writing lines.
  for (std::size_t t = 0; t < s.tasks.size() && y < kPageHeight - 120; ++t) {
    setColor(cr, s.accent);
    cairo_arc(cr, 48, y - 4, 8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    setFont(cr, kSans, true, 9);
    showCentered(cr, 48, y - 1, std::to_string(t + 1));
    setGray(cr, 0.1);
    setFont(cr, kSerif, false, 11);
    y = paragraph(cr, s.tasks[t], 64, y, kPageWidth - 104, 15, false) + 4;
    setGray(cr, 0.75);
    cairo_set_line_width(cr, 0.5);
    for (int l = 0; l < 3; ++l) line(cr, 64, y + l * 20 + 8, kPageWidth - 40, y + l * 20 + 8);
    // A non-empty answers list makes this a solution sheet. Answers pair with tasks by index and
    // are written in blue italic on the lines, 20 apart to match them.
    if (solution && t < s.answers.size()) {
      cairo_set_source_rgb(cr, 0.1, 0.25, 0.75);
      setFont(cr, kSans, false, 11, true);
      paragraph(cr, s.answers[t], 68, y + 5, kPageWidth - 116, 20, false);
    }
    y += 72;
  }
  setGray(cr, 0.45);
  setFont(cr, kSans, false, 7.5);
  showText(cr, 40, kPageHeight - 30, s.bookTitle);
  showRight(cr, kPageWidth - 40, kPageHeight - 30, "Kopieren für den eigenen Unterrichtsgebrauch gestattet.");
}

bool writePdf(const std::string& fileName, double width, double height, const std::string& title,
              void (*paint)(cairo_t*, const void*), const void* what) {
  cairo_surface_t* surface = cairo_pdf_surface_create(fileName.c_str(), width, height);
  // cairo returns an error surface rather than null, so creation failure shows only in its status.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // The metadata is fixed, not taken from the clock, so the same content gives the same PDF
  // fields.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "make-demo-catalog");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2011-03-15T08:00:00Z");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, "2011-03-15T08:00:00Z");
  cairo_t* cr = cairo_create(surface);
  paint(cr, what);
  cairo_show_page(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Finishing writes the file, so errors in writing show up only in the status checked after it.
  cairo_surface_finish(surface);
  const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok && finished;
}

catalog::sys::Bitmap24 renderBitmap(int w, int h, double pageWidth, double pageHeight,
                                    void (*paint)(cairo_t*, const void*), const void* what) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // The page is scaled separately in x and y to fill the pixel size; a size with another aspect
  // ratio stretches it.
  cairo_scale(cr, w / pageWidth, h / pageHeight);
  paint(cr, what);
  cairo_destroy(cr);
  // Pending drawing must be flushed before the pixel buffer is read.
  cairo_surface_flush(surface);
  catalog::sys::Bitmap24 bitmap(w, h);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Pixels are read as whole 32-bit words, so the shifts pick blue, green and red the same way on
  // any byte order. Rows are skipped if the bitmap is empty.
  for (int y = 0; y < h && !bitmap.empty(); ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    uint8_t* dst = bitmap.row(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t px = src[x];
      dst[3 * x] = static_cast<uint8_t>(px);
      dst[3 * x + 1] = static_cast<uint8_t>(px >> 8);
      dst[3 * x + 2] = static_cast<uint8_t>(px >> 16);
    }
  }
  cairo_surface_destroy(surface);
  return bitmap;
}

}  // namespace demo
