// Helpers of the font tests: file reading, a builder of small TrueType
// programs with exactly the tables a test needs, TrueType collections made
// from single fonts, and a canvas that records the path it is given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pdf/canvas/generic_canvas.h"

namespace pdf::fonttest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Big-endian byte writer.
struct Bytes {
  std::string data;
  Bytes& U8(unsigned v) {
    data.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  Bytes& U16(unsigned v) { return U8(v >> 8).U8(v); }
  Bytes& I16(int v) { return U16(static_cast<uint16_t>(v)); }
  Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  Bytes& Raw(const std::string& s) {
    data += s;
    return *this;
  }
};

// An sfnt file of the given tables (tag -> data), tables 4-byte aligned and
// directory entries in tag order. Offsets are counted from Base (the place
// the font will start at inside a larger file).
inline std::string BuildSfnt(const std::map<std::string, std::string>& tables, uint32_t version = 0x00010000,
                             uint32_t Base = 0) {
  Bytes out;
  out.U32(version).U16(static_cast<unsigned>(tables.size())).U16(0).U16(0).U16(0);
  uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
  for (const auto& [tag, data] : tables) {
    out.Raw(tag.substr(0, 4)).U32(0).U32(Base + offset).U32(static_cast<uint32_t>(data.size()));
    offset += (static_cast<uint32_t>(data.size()) + 3) & ~3u;
  }
  for (const auto& [tag, data] : tables) {
    out.Raw(data);
    while (out.data.size() % 4) out.U8(0);
  }
  return out.data;
}

// The tables of an sfnt file that starts at 0 (tag -> data), for tests
// that reshape an installed font and write it again with BuildSfnt.
inline std::map<std::string, std::string> SfntTables(const std::string& font) {
  std::map<std::string, std::string> tables;
  auto u32 = [&font](size_t at) {
    return uint32_t(uint8_t(font[at])) << 24 | uint32_t(uint8_t(font[at + 1])) << 16 |
           uint32_t(uint8_t(font[at + 2])) << 8 | uint32_t(uint8_t(font[at + 3]));
  };
  if (font.size() < 12) return tables;
  const size_t count = (uint8_t(font[4]) << 8) | uint8_t(font[5]);
  for (size_t k = 0; k < count && 12 + 16 * k + 16 <= font.size(); ++k) {
    const size_t entry = 12 + 16 * k;
    const uint32_t offset = u32(entry + 8), length = u32(entry + 12);
    if (size_t(offset) + length <= font.size()) tables[font.substr(entry, 4)] = font.substr(offset, length);
  }
  return tables;
}

// The loca offsets of an sfnt's tables (numGlyphs + 1 of them, into glyf);
// empty when head, maxp or loca are too short.
inline std::vector<uint32_t> LocaOffsets(std::map<std::string, std::string>& tables) {
  const std::string &head = tables["head"], &maxp = tables["maxp"], &loca = tables["loca"];
  if (head.size() < 54 || maxp.size() < 6) return {};
  const bool shortLoca = head[50] == 0 && head[51] == 0;
  const size_t n = (uint8_t(maxp[4]) << 8) | uint8_t(maxp[5]);
  if (loca.size() < (n + 1) * (shortLoca ? 2 : 4)) return {};
  std::vector<uint32_t> offsets(n + 1);
  for (size_t i = 0; i <= n; ++i) {
    offsets[i] = shortLoca ? 2u * ((uint8_t(loca[2 * i]) << 8) | uint8_t(loca[2 * i + 1]))
                           : uint32_t(uint8_t(loca[4 * i])) << 24 | uint32_t(uint8_t(loca[4 * i + 1])) << 16 |
                                 uint32_t(uint8_t(loca[4 * i + 2])) << 8 | uint32_t(uint8_t(loca[4 * i + 3]));
  }
  return offsets;
}

// The font with its glyph data stored in the reverse order of the glyph
// indexes (as some subsetting libraries write it), long loca offsets
// pointing at each glyph's start, so that most offsets decrease. An empty
// glyph gets two equal offsets. Empty when the font has no glyphs.
inline std::string WithGlyphsReversed(const std::string& font) {
  auto tables = SfntTables(font);
  const std::vector<uint32_t> offsets = LocaOffsets(tables);
  const std::string& glyf = tables["glyf"];
  if (offsets.empty() || glyf.empty()) return {};
  const size_t n = offsets.size() - 1;
  auto offset = [&](size_t i) { return offsets[i]; };
  std::vector<uint32_t> starts(n + 1);
  Bytes newGlyf;
  for (size_t i = n; i-- > 0;) {
    starts[i] = uint32_t(newGlyf.data.size());
    const uint32_t a = offset(i), b = offset(i + 1);
    if (b > a && b <= glyf.size()) newGlyf.Raw(glyf.substr(a, b - a));
    while (newGlyf.data.size() % 4) newGlyf.U8(0);
    if (starts[i] == newGlyf.data.size() && i + 1 < n) starts[i] = starts[i + 1];
  }
  starts[n] = uint32_t(newGlyf.data.size());
  if (n > 0 && starts[n - 1] == 0 && !(offset(n) > offset(n - 1))) starts[n - 1] = starts[n];
  Bytes newLoca;
  for (uint32_t s : starts) newLoca.U32(s);
  tables["glyf"] = newGlyf.data;
  tables["loca"] = newLoca.data;
  tables["head"][50] = 0;
  tables["head"][51] = 1;  // long offsets
  return BuildSfnt(tables);
}

// The font with glyphs A and B exchanged: their outlines and their metrics
// (both must be among the long horizontal metrics). The cmap is left as it
// is, and a composite glyph that uses either then uses the other. Empty
// when the font does not allow it.
inline std::string WithGlyphsSwapped(const std::string& font, size_t A, size_t B) {
  auto tables = SfntTables(font);
  const std::vector<uint32_t> offsets = LocaOffsets(tables);
  const std::string &glyf = tables["glyf"], &hhea = tables["hhea"];
  std::string& hmtx = tables["hmtx"];
  if (offsets.empty() || hhea.size() < 36) return {};
  const size_t n = offsets.size() - 1, metrics = (uint8_t(hhea[34]) << 8) | uint8_t(hhea[35]);
  if (A >= n || B >= n || A >= metrics || B >= metrics || hmtx.size() < 4 * metrics) return {};
  Bytes newGlyf, newLoca;
  for (size_t i = 0; i < n; ++i) {
    newLoca.U32(uint32_t(newGlyf.data.size()));
    const size_t from = i == A ? B : i == B ? A : i;
    if (offsets[from + 1] > offsets[from] && offsets[from + 1] <= glyf.size())
      newGlyf.Raw(glyf.substr(offsets[from], offsets[from + 1] - offsets[from]));
    while (newGlyf.data.size() % 4) newGlyf.U8(0);
  }
  newLoca.U32(uint32_t(newGlyf.data.size()));
  const std::string metricA = hmtx.substr(4 * A, 4);
  hmtx.replace(4 * A, 4, hmtx.substr(4 * B, 4));
  hmtx.replace(4 * B, 4, metricA);
  tables["glyf"] = newGlyf.data;
  tables["loca"] = newLoca.data;
  tables["head"][50] = 0;
  tables["head"][51] = 1;  // long offsets
  return BuildSfnt(tables);
}

// A simple glyph: contours of (x, y, on-curve) points, all coordinates as
// 16-bit deltas.
struct Pt {
  int x, y;
  bool on;
};
inline std::string SimpleGlyph(const std::vector<std::vector<Pt>>& contours) {
  Bytes g;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool first = true;
  for (const auto& c : contours)
    for (const Pt& p : c) {
      xMin = first ? p.x : std::min(xMin, p.x);
      yMin = first ? p.y : std::min(yMin, p.y);
      xMax = first ? p.x : std::max(xMax, p.x);
      yMax = first ? p.y : std::max(yMax, p.y);
      first = false;
    }
  g.I16(static_cast<int>(contours.size())).I16(xMin).I16(yMin).I16(xMax).I16(yMax);
  int end = -1;
  for (const auto& c : contours) g.U16(static_cast<unsigned>(end += static_cast<int>(c.size())));
  g.U16(0);  // no instructions
  for (const auto& c : contours)
    for (const Pt& p : c) g.U8(p.on ? 1 : 0);
  int last = 0;
  for (const auto& c : contours)
    for (const Pt& p : c) {
      g.I16(p.x - last);
      last = p.x;
    }
  last = 0;
  for (const auto& c : contours)
    for (const Pt& p : c) {
      g.I16(p.y - last);
      last = p.y;
    }
  return g.data;
}

struct Component {
  uint16_t glyph;
  int dx = 0, dy = 0;
  uint16_t extraFlags = 0;           // e.g. 8 (one scale), 0x40, 0x80
  std::vector<uint16_t> scales;      // F2Dot14 values for the scale flags
};
inline std::string CompositeGlyph(const std::vector<Component>& components) {
  Bytes g;
  g.I16(-1).I16(0).I16(0).I16(0).I16(0);
  for (size_t i = 0; i < components.size(); ++i) {
    const Component& c = components[i];
    uint16_t flags = static_cast<uint16_t>(1 | 2 | c.extraFlags);
    if (i + 1 < components.size()) flags |= 0x20;
    g.U16(flags).U16(c.glyph).I16(c.dx).I16(c.dy);
    for (uint16_t s : c.scales) g.U16(s);
  }
  return g.data;
}

// A small TrueType font.
struct FontSpec {
  uint16_t unitsPerEm = 1000;
  bool withHead = true;
  std::vector<std::string> glyphs;          // glyf records
  std::vector<uint16_t> advances;           // hmtx advances (font units)
  std::vector<int16_t> bearings;            // hmtx left side bearings; else each glyph's xMin
  std::string cmap;                         // whole cmap table, or empty
  std::string post;                         // whole post table, or empty
  std::map<std::string, std::string> extra; // further tables
};

// A cmap table of the given subtables (platform, encoding, subtable bytes).
struct Subtable {
  uint16_t platform, encoding;
  std::string data;
};
inline std::string Cmap(const std::vector<Subtable>& subtables) {
  Bytes t;
  t.U16(0).U16(static_cast<unsigned>(subtables.size()));
  uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
  for (const auto& s : subtables) {
    t.U16(s.platform).U16(s.encoding).U32(offset);
    offset += static_cast<uint32_t>(s.data.size());
  }
  for (const auto& s : subtables) t.Raw(s.data);
  return t.data;
}
// Format 4 of segments (start, end, delta), plus the final 0xFFFF segment;
// idRangeOffset 0 throughout.
struct Segment {
  uint16_t start, end;
  int16_t delta;
};
inline std::string Format4(std::vector<Segment> segments) {
  segments.push_back({0xFFFF, 0xFFFF, 1});
  const unsigned n = static_cast<unsigned>(segments.size());
  Bytes t;
  t.U16(4).U16(16 + 8 * n).U16(0).U16(2 * n).U16(0).U16(0).U16(0);
  for (const auto& s : segments) t.U16(s.end);
  t.U16(0);
  for (const auto& s : segments) t.U16(s.start);
  for (const auto& s : segments) t.I16(s.delta);
  for (size_t i = 0; i < n; ++i) t.U16(0);
  return t.data;
}
// Format 0 (256 glyph bytes).
inline std::string Format0(const std::map<int, int>& codes) {
  Bytes t;
  t.U16(0).U16(262).U16(0);
  for (int c = 0; c < 256; ++c) {
    auto f = codes.find(c);
    t.U8(f == codes.end() ? 0 : f->second);
  }
  return t.data;
}
// A post table of version 2.0: standard index or own name per glyph.
inline std::string Post2(const std::vector<std::string>& names, const std::vector<int>& standardIndex) {
  Bytes t;
  t.U32(0x00020000).U32(0).I16(0).I16(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  t.U16(static_cast<unsigned>(names.size()));
  std::vector<std::string> own;
  for (size_t i = 0; i < names.size(); ++i) {
    if (standardIndex[i] >= 0) {
      t.U16(static_cast<unsigned>(standardIndex[i]));
    } else {
      t.U16(static_cast<unsigned>(258 + own.size()));
      own.push_back(names[i]);
    }
  }
  for (const auto& s : own) t.U8(static_cast<unsigned>(s.size())).Raw(s);
  return t.data;
}

inline std::string BuildFont(const FontSpec& spec) {
  std::map<std::string, std::string> tables = spec.extra;
  const unsigned count = static_cast<unsigned>(spec.glyphs.size());
  if (spec.withHead) {
    Bytes head;
    head.U32(0x00010000).U32(0x00010000).U32(0).U32(0x5F0F3CF5).U16(0).U16(spec.unitsPerEm);
    head.U32(0).U32(0).U32(0).U32(0).I16(0).I16(0).I16(0).I16(0).U16(0).U16(8).I16(2).I16(1).I16(0);
    tables["head"] = head.data;
  }
  Bytes maxp;
  maxp.U32(0x00005000).U16(count);
  tables["maxp"] = maxp.data;
  Bytes loca, glyf;
  for (const auto& g : spec.glyphs) {
    loca.U32(static_cast<uint32_t>(glyf.data.size()));
    glyf.Raw(g);
    while (glyf.data.size() % 4) glyf.U8(0);
  }
  loca.U32(static_cast<uint32_t>(glyf.data.size()));
  tables["loca"] = loca.data;
  tables["glyf"] = glyf.data;
  if (!spec.advances.empty()) {
    Bytes hhea, hmtx;
    hhea.U32(0x00010000).I16(800).I16(-200).I16(0).U16(1000).I16(0).I16(0).I16(0).I16(1).I16(0).I16(0);
    hhea.I16(0).I16(0).I16(0).I16(0).I16(0).I16(static_cast<int>(spec.advances.size()));
    for (size_t i = 0; i < spec.advances.size(); ++i) {
      int bearing = 0;
      if (i < spec.bearings.size()) {
        bearing = spec.bearings[i];
      } else if (i < spec.glyphs.size() && spec.glyphs[i].size() >= 10) {
        bearing = int16_t(uint8_t(spec.glyphs[i][2]) << 8 | uint8_t(spec.glyphs[i][3]));
      }
      hmtx.U16(spec.advances[i]).I16(bearing);
    }
    tables["hhea"] = hhea.data;
    tables["hmtx"] = hmtx.data;
  }
  if (!spec.cmap.empty()) tables["cmap"] = spec.cmap;
  if (!spec.post.empty()) tables["post"] = spec.post;
  return BuildSfnt(tables);
}

// A TrueType collection of whole sfnt files: each member's table offsets
// are moved to its place in the collection.
inline std::string BuildCollection(const std::vector<std::string>& fonts) {
  Bytes head;
  head.Raw("ttcf").U32(0x00010000).U32(static_cast<uint32_t>(fonts.size()));
  uint32_t offset = 12 + 4 * static_cast<uint32_t>(fonts.size());
  std::vector<uint32_t> starts;
  for (const auto& f : fonts) {
    starts.push_back(offset);
    head.U32(offset);
    offset += (static_cast<uint32_t>(f.size()) + 3) & ~3u;
  }
  std::string out = head.data;
  for (size_t i = 0; i < fonts.size(); ++i) {
    std::string f = fonts[i];
    const auto u16 = [&f](size_t at) { return (uint8_t(f[at]) << 8) | uint8_t(f[at + 1]); };
    const unsigned tables = static_cast<unsigned>(u16(4));
    for (unsigned t = 0; t < tables; ++t) {
      const size_t at = 12 + 16 * t + 8;
      uint32_t v = (uint32_t(uint8_t(f[at])) << 24) | (uint32_t(uint8_t(f[at + 1])) << 16) |
                   (uint32_t(uint8_t(f[at + 2])) << 8) | uint32_t(uint8_t(f[at + 3]));
      v += starts[i];
      for (int b = 0; b < 4; ++b) f[at + size_t(b)] = static_cast<char>((v >> (24 - 8 * b)) & 0xFF);
    }
    out += f;
    while (out.size() % 4) out.push_back('\0');
  }
  return out;
}

// A PDF file of numbered object bodies, with a cross-reference table and a
// trailer whose /Root is object 1 (Root may be omitted when a test only
// looks objects up).
inline std::string MakePdf(const std::map<int, std::string>& objects) {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, size_t> offsets;
  int highest = 0;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    highest = std::max(highest, number);
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(highest + 1) + "\n0000000000 65535 f \n";
  for (int n = 1; n <= highest; ++n) {
    char line[32];
    auto found = offsets.find(n);
    if (found == offsets.end()) std::snprintf(line, sizeof line, "0000000000 65535 f \n");
    else std::snprintf(line, sizeof line, "%010zu 00000 n \n", found->second);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(highest + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A stream object body with the given dictionary entries and data.
inline std::string StreamObject(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A one-page document whose page uses the fonts (resource name -> object
// number) and shows Content; objects 1 (catalog), 2 (pages), 3 (page) and 4
// (content) are taken.
inline std::map<int, std::string> OnePage(const std::map<std::string, int>& fonts, const std::string& content) {
  std::string fontDict = "<<";
  for (const auto& [name, number] : fonts) fontDict += " /" + name + " " + std::to_string(number) + " 0 R";
  fontDict += " >>";
  return {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
          {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font " + fontDict +
                  " >> /Contents 4 0 R >>"},
          {4, StreamObject("", content)}};
}

// A canvas that records every path command as text ("M x y", "L x y",
// "Q cx cy x y", "C ...", "Z"), numbers with up to 4 decimals.
class RecordingCanvas : public TPDFGenericCanvas {
 public:
  std::vector<std::string> commands;
  struct Command {
    char kind;
    double v[6];
  };
  std::vector<Command> raw;

  void BeginPath() override { Add('B', {}); }
  void MoveTo(double x, double y) override { Add('M', {x, y}); }
  void AddLineToPath(double x, double y) override { Add('L', {x, y}); }
  void AddBezierToPath(double a, double b, double c, double d, double e, double f) override {
    Add('C', {a, b, c, d, e, f});
  }
  void AddQBezierToPath(double a, double b, double c, double d) override { Add('Q', {a, b, c, d}); }
  void ClosePath() override { Add('Z', {}); }
  void StrokePath() override { Add('S', {}); }
  void FillPath() override { Add('F', {}); }
  void StrokeAndFillPath() override { Add('P', {}); }
  void DrawBitmap(const TBitmap&, double, double, double, double, double, double) override {}

 private:
  void Add(char kind, std::vector<double> values) {
    Command c{kind, {0, 0, 0, 0, 0, 0}};
    std::string text(1, kind);
    for (size_t i = 0; i < values.size(); ++i) {
      c.v[i] = values[i];
      char buf[32];
      std::snprintf(buf, sizeof buf, " %.4g", values[i]);
      text += buf;
    }
    raw.push_back(c);
    commands.push_back(text);
  }
};

}  // namespace pdf::fonttest
