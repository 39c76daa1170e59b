// Writes pdf/render/stamp_data.cpp: the drawings of the fourteen built-in
// stamps as zlib-compressed content text in hexadecimal.
//
// Each drawing is made of filled paths only (one identity cm, rg, m, l, c,
// h, f*) inside the box x 0.7 to 119.8, y 0.85 to 31.75: a frame with
// rounded corners and a thick border, the stamp's words centred in it in
// capital serif letters (glyph outlines of Liberation Serif Bold read
// through FreeType, their quadratic segments raised to cubics), first in
// light grey as a shadow, then in the stamp's colour half a unit up and to
// the left, the whole turned by one degree.
//
// Build and run through tools/gen-stamps/gen-stamps.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Stamp {
  const char* name;
  std::vector<std::string> lines;
  const char* colour;
};

const char* const kGreen = "0.25 0.95 0";
const char* const kBlue = "0 0.5 1";
const char* const kRed = "1 0 0";

const std::vector<Stamp> kStamps = {
    {"Approved", {"APPROVED"}, kGreen},
    {"Experimental", {"EXPERIMENTAL"}, kBlue},
    {"NotApproved", {"NOT APPROVED"}, kRed},
    {"AsIs", {"AS IS"}, kRed},
    {"Expired", {"EXPIRED"}, kRed},
    {"NotForPublicRelease", {"NOT FOR", "PUBLIC RELEASE"}, kRed},
    {"Confidential", {"CONFIDENTIAL"}, kRed},
    {"Final", {"FINAL"}, kRed},
    {"Sold", {"SOLD"}, kBlue},
    {"Departmental", {"DEPARTMENTAL"}, kBlue},
    {"ForComment", {"FOR COMMENT"}, kGreen},
    {"TopSecret", {"TOP SECRET"}, kRed},
    {"Draft", {"DRAFT"}, kRed},
    {"ForPublicRelease", {"FOR PUBLIC", "RELEASE"}, kGreen},
};

// Layout in stamp units, before the tilt.
constexpr double kCentreX = 60.25, kCentreY = 16.3;
constexpr double kFrameWidth = 116, kFrameHeight = 27.5;
constexpr double kOuterRadius = 4.5, kBorder = 2.2, kInnerRadius = 2.3;
constexpr double kTextWidth = 102, kOneLineCap = 12.5, kTwoLineCap = 7.8, kLineGap = 3.2;
constexpr double kTracking = 0.06;    // letter spacing, in em
constexpr double kMinCondense = 0.8;  // narrowest horizontal scale of the letters
constexpr double kTiltDegrees = 1.0;
constexpr double kShift = 0.25;  // the shadow this far right and down, the stamp as far up and left

struct Point {
  double x, y;
};

// A path in layout units: segments kept as text after the final transform.
class PathWriter {
 public:
  PathWriter(double dx, double dy) : fdx(dx), fdy(dy) {}
  void Move(Point p) { Op({p}, "m"); }
  void Line(Point p) { Op({p}, "l"); }
  void Curve(Point a, Point b, Point c) { Op({a, b, c}, "c"); }
  void Close() { ftext += "h\n"; }
  const std::string& Text() const { return ftext; }
  double MinX = 1e9, MinY = 1e9, MaxX = -1e9, MaxY = -1e9;

 private:
  Point Place(Point p) {
    // Shift, then turn about the centre.
    const double a = kTiltDegrees * M_PI / 180;
    const double x = p.x + fdx - kCentreX, y = p.y + fdy - kCentreY;
    return {kCentreX + x * std::cos(a) - y * std::sin(a), kCentreY + x * std::sin(a) + y * std::cos(a)};
  }
  static std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
  }
  void Op(std::initializer_list<Point> points, const char* op) {
    for (Point p : points) {
      const Point q = Place(p);
      MinX = std::min(MinX, q.x);
      MaxX = std::max(MaxX, q.x);
      MinY = std::min(MinY, q.y);
      MaxY = std::max(MaxY, q.y);
      ftext += Num(q.x) + " " + Num(q.y) + " ";
    }
    ftext += op;
    ftext += "\n";
  }
  double fdx, fdy;
  std::string ftext;
};

void RoundedRect(PathWriter& w, double x0, double y0, double x1, double y1, double r) {
  const double k = r * 0.5523;  // circle quarter by one cubic
  w.Move({x0 + r, y0});
  w.Line({x1 - r, y0});
  w.Curve({x1 - r + k, y0}, {x1, y0 + r - k}, {x1, y0 + r});
  w.Line({x1, y1 - r});
  w.Curve({x1, y1 - r + k}, {x1 - r + k, y1}, {x1 - r, y1});
  w.Line({x0 + r, y1});
  w.Curve({x0 + r - k, y1}, {x0, y1 - r + k}, {x0, y1 - r});
  w.Line({x0, y0 + r});
  w.Curve({x0, y0 + r - k}, {x0 + r - k, y0}, {x0 + r, y0});
  w.Close();
}

void Frame(PathWriter& w) {
  const double x0 = kCentreX - kFrameWidth / 2, x1 = kCentreX + kFrameWidth / 2;
  const double y0 = kCentreY - kFrameHeight / 2, y1 = kCentreY + kFrameHeight / 2;
  RoundedRect(w, x0, y0, x1, y1, kOuterRadius);
  RoundedRect(w, x0 + kBorder, y0 + kBorder, x1 - kBorder, y1 - kBorder, kInnerRadius);
}

struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  double capHeight = 0;  // font units

  void Open(const char* file) {
    if (FT_Init_FreeType(&library) || FT_New_Face(library, file, 0, &face)) {
      std::cerr << "gen-stamps: cannot open " << file << "\n";
      std::exit(1);
    }
    Load('H');
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    capHeight = double(box.yMax);
  }
  void Load(unsigned long c) {
    if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
      std::cerr << "gen-stamps: no glyph for " << char(c) << "\n";
      std::exit(1);
    }
  }
  double Advance(unsigned long c) {
    Load(c);
    return double(face->glyph->advance.x);
  }
  double Em() const { return double(face->units_per_EM); }
};

// A line's width in font units, letter spacing included.
double LineWidth(Font& font, const std::string& line) {
  double width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    width += font.Advance(uint8_t(line[i]));
    if (i + 1 < line.size()) width += kTracking * font.Em();
  }
  return width;
}

struct Decompose {
  PathWriter* w;
  double sx, sy, ox, oy;
  Point last;
  bool open = false;
  Point P(const FT_Vector* v) const { return {ox + v->x * sx, oy + v->y * sy}; }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  if (d->open) d->w->Close();
  d->last = d->P(to);
  d->w->Move(d->last);
  d->open = true;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->last = d->P(to);
  d->w->Line(d->last);
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  const Point q = d->P(control), e = d->P(to), s = d->last;
  // The cubic of a quadratic: control points two thirds of the way to q.
  d->w->Curve({s.x + 2.0 / 3 * (q.x - s.x), s.y + 2.0 / 3 * (q.y - s.y)},
              {e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y)}, e);
  d->last = e;
  return 0;
}
int CubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->last = d->P(to);
  d->w->Curve(d->P(a), d->P(b), d->last);
  return 0;
}

void Words(PathWriter& w, Font& font, const std::vector<std::string>& lines) {
  const bool two = lines.size() == 2;
  double cap = two ? kTwoLineCap : kOneLineCap;
  double scale = cap / font.capHeight;  // stamp units per font unit
  double widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, LineWidth(font, line));
  // Long words are first set narrower, then smaller.
  double condense = 1;
  if (widest * scale > kTextWidth) condense = std::max(kMinCondense, kTextWidth / (widest * scale));
  if (widest * scale * condense > kTextWidth) scale = kTextWidth / (widest * condense);
  cap = font.capHeight * scale;
  const double block = two ? 2 * cap + kLineGap : cap;
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& line = lines[l];
    const double baseline = kCentreY + block / 2 - cap - double(l) * (cap + kLineGap);
    double x = kCentreX - LineWidth(font, line) * scale * condense / 2;
    for (size_t i = 0; i < line.size(); ++i) {
      font.Load(uint8_t(line[i]));
      Decompose d{&w, scale * condense, scale, x, baseline, {0, 0}};
      FT_Outline_Decompose(&font.face->glyph->outline, &funcs, &d);
      if (d.open) w.Close();
      x += (double(font.face->glyph->advance.x) + kTracking * font.Em()) * scale * condense;
    }
  }
}

std::string Drawing(Font& font, const Stamp& stamp) {
  std::string text = "1 0 0 1 0 0 cm\n";
  bool inside = true;
  auto layer = [&](double dx, double dy, const char* colour) {
    PathWriter frame(dx, dy), words(dx, dy);
    Frame(frame);
    Words(words, font, stamp.lines);
    text += std::string(colour) + " rg\n" + frame.Text() + "f*\n" + words.Text() + "f*\n";
    for (const PathWriter* w : {&frame, &words})
      inside = inside && w->MinX >= 0.7 && w->MaxX <= 119.8 && w->MinY >= 0.85 && w->MaxY <= 31.75;
  };
  layer(kShift, -kShift, "0.8 0.8 0.8");
  layer(-kShift, kShift, stamp.colour);
  if (!inside) {
    std::cerr << "gen-stamps: " << stamp.name << " leaves its box\n";
    std::exit(1);
  }
  return text;
}

std::string Compress(const std::string& data) {
  uLongf size = compressBound(uLong(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                uLong(data.size()), 9) != Z_OK) {
    std::cerr << "gen-stamps: compression failed\n";
    std::exit(1);
  }
  out.resize(size);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gen_stamps FONT OUTPUT\n";
    return 2;
  }
  Font font;
  font.Open(argv[1]);
  std::string out =
      "// Generated by tools/gen-stamps from the outlines of Liberation Serif Bold\n"
      "// (fonts-liberation2, SIL Open Font License 1.1); do not edit.\n"
      "// The drawings of the built-in stamps (see stamp_appearance.h), each the\n"
      "// zlib-compressed content text in hexadecimal.\n"
      "#include \"pdf/render/stamp_appearance.h\"\n\n"
      "namespace pdf {\n\n"
      "const TPDFStampData kPDFStampData[] = {\n";
  for (const Stamp& stamp : kStamps) {
    const std::string data = Compress(Drawing(font, stamp));
    out += "    {\"" + std::string(stamp.name) + "\",\n";
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : data) {
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    for (size_t i = 0; i < hex.size(); i += 112) out += "     \"" + hex.substr(i, 112) + "\"\n";
    out.back() = '}';
    out += ",\n";
  }
  out += "};\n\nconst size_t kPDFStampCount = sizeof kPDFStampData / sizeof kPDFStampData[0];\n\n}  // namespace pdf\n";
  std::ofstream(argv[2], std::ios::binary) << out;
  return 0;
}
