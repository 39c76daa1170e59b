#pragma once
// Test helpers: small font programs built in code. A charstring assembler
// turns text such as "50 600 hsbw 10 0 rmoveto closepath endchar" into
// Type 1 or Type 2 bytes ("#c0" is a raw byte, e.g. a hint mask; a number
// with "." is a Type 2 16.16 value). The builders wrap charstrings into a
// Type 1 program (plain file form, eexec-encrypted) or a bare CFF program
// (name-keyed or CID-keyed with FDSelect format 3), which FreeType and the
// decoder both read.

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pdf::testing {

inline std::string AssembleCharstring(std::string_view Text, int Type) {
  static const std::map<std::string, std::vector<int>> type1 = {
      {"hstem", {1}}, {"vstem", {3}}, {"vmoveto", {4}}, {"rlineto", {5}}, {"hlineto", {6}}, {"vlineto", {7}},
      {"rrcurveto", {8}}, {"closepath", {9}}, {"callsubr", {10}}, {"return", {11}}, {"dotsection", {12, 0}},
      {"vstem3", {12, 1}}, {"hstem3", {12, 2}}, {"seac", {12, 6}}, {"sbw", {12, 7}}, {"div", {12, 12}},
      {"callothersubr", {12, 16}}, {"pop", {12, 17}}, {"setcurrentpoint", {12, 33}}, {"hsbw", {13}},
      {"endchar", {14}}, {"rmoveto", {21}}, {"hmoveto", {22}}, {"vhcurveto", {30}}, {"hvcurveto", {31}}};
  static const std::map<std::string, std::vector<int>> type2 = {
      {"hstem", {1}}, {"vstem", {3}}, {"vmoveto", {4}}, {"rlineto", {5}}, {"hlineto", {6}}, {"vlineto", {7}},
      {"rrcurveto", {8}}, {"callsubr", {10}}, {"return", {11}}, {"endchar", {14}}, {"hstemhm", {18}},
      {"hintmask", {19}}, {"cntrmask", {20}}, {"rmoveto", {21}}, {"hmoveto", {22}}, {"vstemhm", {23}},
      {"rcurveline", {24}}, {"rlinecurve", {25}}, {"vvcurveto", {26}}, {"hhcurveto", {27}}, {"callgsubr", {29}},
      {"vhcurveto", {30}}, {"hvcurveto", {31}}, {"and", {12, 3}}, {"or", {12, 4}}, {"not", {12, 5}},
      {"abs", {12, 9}}, {"add", {12, 10}}, {"sub", {12, 11}}, {"div", {12, 12}}, {"neg", {12, 14}},
      {"eq", {12, 15}}, {"drop", {12, 18}}, {"put", {12, 20}}, {"get", {12, 21}}, {"ifelse", {12, 22}},
      {"random", {12, 23}}, {"mul", {12, 24}}, {"sqrt", {12, 26}}, {"dup", {12, 27}}, {"exch", {12, 28}},
      {"index", {12, 29}}, {"roll", {12, 30}}, {"hflex", {12, 34}}, {"flex", {12, 35}}, {"hflex1", {12, 36}},
      {"flex1", {12, 37}}};
  const auto& ops = Type == 1 ? type1 : type2;
  std::string out;
  std::istringstream words{std::string(Text)};
  std::string word;
  while (words >> word) {
    if (word[0] == '#') {
      out += static_cast<char>(std::stoi(word.substr(1), nullptr, 16));
      continue;
    }
    const auto op = ops.find(word);
    if (op != ops.end()) {
      for (const int b : op->second) out += static_cast<char>(b);
      continue;
    }
    if (word.find('.') != std::string::npos) {
      const auto fixed = static_cast<int32_t>(std::lround(std::stod(word) * 65536));
      out += '\xFF';
      for (int k = 3; k >= 0; --k) out += static_cast<char>((static_cast<uint32_t>(fixed) >> (8 * k)) & 0xFF);
      continue;
    }
    const long v = std::stol(word);
    if (v >= -107 && v <= 107) {
      out += static_cast<char>(v + 139);
    } else if (v >= 108 && v <= 1131) {
      out += static_cast<char>((v - 108) / 256 + 247);
      out += static_cast<char>((v - 108) % 256);
    } else if (v >= -1131 && v <= -108) {
      out += static_cast<char>((-v - 108) / 256 + 251);
      out += static_cast<char>((-v - 108) % 256);
    } else if (Type == 2 && v >= -32768 && v <= 32767) {
      out += '\x1C';
      out += static_cast<char>((v >> 8) & 0xFF);
      out += static_cast<char>(v & 0xFF);
    } else {
      out += '\xFF';
      for (int k = 3; k >= 0; --k) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
    }
  }
  return out;
}

inline std::string Type1Encrypt(std::string_view Plain, uint16_t Key, std::string_view Lead = "\x11\x22\x33\x44") {
  std::string out;
  uint16_t r = Key;
  std::string data = std::string(Lead) + std::string(Plain);
  for (const char ch : data) {
    const uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (r >> 8));
    out += static_cast<char>(c);
    r = static_cast<uint16_t>((uint32_t{c} + r) * 52845u + 22719u);
  }
  return out;
}

struct Type1TestFont {
  std::vector<std::pair<std::string, std::string>> Glyphs;  // name, charstring text
  std::vector<std::string> Subrs;                           // charstring texts
  std::string Encoding = "StandardEncoding";                // or the text of an array definition
  std::string FontMatrix = "[0.001 0 0 0.001 0 0]";
  std::string FontInfo = "2 dict dup begin\n/FullName (Test Font) readonly def\nend";  // or "<< ... >>"
  int LenIV = 4;
  std::string PrivateExtra;  // more Private entries
  // The procedure names (read-string, define, put).
  std::string RD = "RD", ND = "ND", NP = "NP";

  // The clear text, the eexec part and the trailer.
  std::string ClearText() const {
    return "%!PS-AdobeFont-1.0: TestFont 001\n12 dict begin\n/FontInfo " + FontInfo +
           " readonly def\n/FontName /TestFont def\n/Encoding " +
           Encoding + " def\n/PaintType 0 def\n/FontType 1 def\n/FontMatrix " + FontMatrix +
           " readonly def\n/FontBBox {0 -250 1000 900} readonly def\ncurrentdict end\ncurrentfile eexec\n";
  }
  std::string PrivatePlain() const {
    const auto charstring = [&](const std::string& Text) {
      const std::string bytes = AssembleCharstring(Text, 1);
      return LenIV < 0 ? bytes : Type1Encrypt(bytes, 4330, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", LenIV));
    };
    std::string p = "dup /Private 10 dict dup begin\n/" + RD + " {string currentfile exch readstring pop} executeonly def\n/" +
                    ND + " {noaccess def} executeonly def\n/" + NP + " {noaccess put} executeonly def\n"
                    "/MinFeature {16 16} def\n/password 5839 def\n/BlueValues [-15 0 700 715] def\n/lenIV " +
                    std::to_string(LenIV) + " def\n" + PrivateExtra;
    p += "/Subrs " + std::to_string(Subrs.size()) + " array\n";
    for (size_t i = 0; i < Subrs.size(); ++i) {
      const std::string bytes = charstring(Subrs[i]);
      p += "dup " + std::to_string(i) + " " + std::to_string(bytes.size()) + " " + RD + " " + bytes + " " + NP + "\n";
    }
    p += ND + "\n2 index /CharStrings " + std::to_string(Glyphs.size()) + " dict dup begin\n";
    for (const auto& [name, text] : Glyphs) {
      const std::string bytes = charstring(text);
      p += "/" + name + " " + std::to_string(bytes.size()) + " " + RD + " " + bytes + " " + ND + "\n";
    }
    p += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
    return p;
  }
  std::string Trailer() const {
    std::string t;
    for (int i = 0; i < 8; ++i) t += std::string(64, '0') + "\n";
    return t + "cleartomark\n";
  }
  // The whole program as a plain (non-PFB) file.
  std::string File() const { return ClearText() + Type1Encrypt(PrivatePlain(), 55665) + Trailer(); }
  // The three parts as PFB segments.
  std::string Pfb() const {
    std::string pfb;
    const auto segment = [&](int Type, const std::string& Bytes) {
      pfb += '\x80';
      pfb += static_cast<char>(Type);
      const auto n = static_cast<uint32_t>(Bytes.size());
      for (int k = 0; k < 4; ++k) pfb += static_cast<char>((n >> (8 * k)) & 0xFF);
      pfb += Bytes;
    };
    segment(1, ClearText());
    segment(2, Type1Encrypt(PrivatePlain(), 55665));
    segment(1, Trailer());
    return pfb + "\x80\x03";
  }
};

// --- CFF ---------------------------------------------------------------------

inline std::string CffIndex(const std::vector<std::string>& Objects) {
  std::string out;
  out += static_cast<char>(Objects.size() >> 8);
  out += static_cast<char>(Objects.size() & 0xFF);
  if (Objects.empty()) return out;
  out += '\x04';
  uint32_t offset = 1;
  const auto put = [&](uint32_t v) {
    for (int k = 3; k >= 0; --k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  put(offset);
  for (const std::string& o : Objects) {
    offset += static_cast<uint32_t>(o.size());
    put(offset);
  }
  for (const std::string& o : Objects) out += o;
  return out;
}

// A DICT integer of fixed size (five bytes), so that offsets can be patched.
inline std::string CffInt(int32_t V) {
  std::string out = "\x1D";
  for (int k = 3; k >= 0; --k) out += static_cast<char>((static_cast<uint32_t>(V) >> (8 * k)) & 0xFF);
  return out;
}

inline std::string CffOp(int Op) {
  if (Op >= 1200) return std::string("\x0C") + static_cast<char>(Op - 1200);
  return std::string(1, static_cast<char>(Op));
}

struct CffTestFont {
  struct Glyph {
    int32_t Sid = 0;  // or the CID of a CID-keyed font
    std::string Text;
    int FontDict = 0;
  };
  std::vector<Glyph> Glyphs;  // glyph 0 first (.notdef, SID/CID 0)
  std::vector<std::string> Strings;  // SIDs from 391
  std::vector<std::string> GlobalSubrs;
  std::vector<std::string> LocalSubrs;                     // name-keyed fonts
  std::vector<std::vector<std::string>> FontDictSubrs;     // CID-keyed: per font DICT
  bool CIDKeyed = false;
  std::string ExtraTopDict;  // raw DICT bytes appended to the Top DICT
  int PredefinedCharset = -1;  // 0, 1 or 2 instead of the glyphs' own charset
  std::string EncodingTable;   // a custom encoding's bytes (format, count, ...)

  std::string Build() const {
    const auto assemble = [](const std::vector<std::string>& Texts) {
      std::vector<std::string> out;
      for (const std::string& t : Texts) out.push_back(AssembleCharstring(t, 2));
      return out;
    };
    std::vector<std::string> charstrings;
    for (const Glyph& g : Glyphs) charstrings.push_back(AssembleCharstring(g.Text, 2));
    // charset format 2: one range per glyph keeps the builder simple.
    std::string charset = "\x02";
    for (size_t i = 1; i < Glyphs.size(); ++i) {
      charset += static_cast<char>(Glyphs[i].Sid >> 8);
      charset += static_cast<char>(Glyphs[i].Sid & 0xFF);
      charset += std::string("\x00\x00", 2);
    }
    const auto privateDict = [&](size_t SubrCount, size_t& Size) {
      std::string d = std::string("\x8B\x14", 2) + std::string("\x8B\x15", 2);  // defaultWidthX, nominalWidthX 0
      if (SubrCount > 0) d += CffInt(0) + CffOp(19);  // Subrs offset patched below
      Size = d.size();
      return d;
    };
    // Layout: header, Name, Top DICT, String, GSubr INDEX, then the tables.
    const std::string header("\x01\x00\x04\x04", 4);
    const std::string names = CffIndex({"TestCFF"});
    const std::string strings = CffIndex(Strings);
    const std::string gsubrs = CffIndex(assemble(GlobalSubrs));
    std::string top;
    const auto topDict = [&](int32_t Charset, int32_t CharStrings, int32_t PrivSize, int32_t PrivOffset,
                             int32_t FDArray, int32_t FDSelect) {
      std::string d;
      if (CIDKeyed) d += CffInt(391 + 0) + CffInt(391 + 1) + CffInt(0) + CffOp(1230);
      d += CffInt(PredefinedCharset >= 0 ? PredefinedCharset : Charset) + CffOp(15) + CffInt(CharStrings) + CffOp(17);
      if (!EncodingTable.empty()) d += CffInt(Charset + static_cast<int32_t>(charset.size())) + CffOp(16);
      if (CIDKeyed) {
        d += CffInt(FDArray) + CffOp(1236) + CffInt(FDSelect) + CffOp(1237);
      } else {
        d += CffInt(PrivSize) + CffInt(PrivOffset) + CffOp(18);
      }
      return d + ExtraTopDict;
    };
    top = topDict(0, 0, 0, 0, 0, 0);
    const size_t topIndexSize = CffIndex({top}).size();
    size_t pos = header.size() + names.size() + topIndexSize + strings.size() + gsubrs.size();
    const size_t charsetAt = pos;
    pos += charset.size() + EncodingTable.size();
    // FDSelect format 3: one range per glyph.
    std::string fdselect;
    if (CIDKeyed) {
      fdselect = "\x03";
      fdselect += static_cast<char>(Glyphs.size() >> 8);
      fdselect += static_cast<char>(Glyphs.size() & 0xFF);
      for (size_t i = 0; i < Glyphs.size(); ++i) {
        fdselect += static_cast<char>(i >> 8);
        fdselect += static_cast<char>(i & 0xFF);
        fdselect += static_cast<char>(Glyphs[i].FontDict);
      }
      fdselect += static_cast<char>(Glyphs.size() >> 8);
      fdselect += static_cast<char>(Glyphs.size() & 0xFF);
    }
    const size_t fdselectAt = pos;
    pos += fdselect.size();
    const std::string charstringIndex = CffIndex(charstrings);
    const size_t charstringsAt = pos;
    pos += charstringIndex.size();
    std::string tail;
    const auto privateWithSubrs = [&](const std::vector<std::string>& Subrs, size_t& PrivAt, size_t& PrivSize) {
      size_t size = 0;
      std::string d = privateDict(Subrs.size(), size);
      if (!Subrs.empty()) {
        std::string patched = d.substr(0, d.size() - 6) + CffInt(static_cast<int32_t>(d.size())) + CffOp(19);
        d = patched;
      }
      PrivAt = pos + tail.size();
      PrivSize = d.size();
      tail += d;
      if (!Subrs.empty()) tail += CffIndex(assemble(Subrs));
    };
    size_t privAt = 0, privSize = 0;
    size_t fdArrayAt = 0;
    if (CIDKeyed) {
      std::vector<std::pair<size_t, size_t>> privates;
      for (const auto& subrs : FontDictSubrs) {
        privateWithSubrs(subrs, privAt, privSize);
        privates.emplace_back(privSize, privAt);
      }
      std::vector<std::string> fds;
      for (const auto& [size, at] : privates)
        fds.push_back(CffInt(static_cast<int32_t>(size)) + CffInt(static_cast<int32_t>(at)) + CffOp(18));
      fdArrayAt = pos + tail.size();
      tail += CffIndex(fds);
    } else {
      privateWithSubrs(LocalSubrs, privAt, privSize);
    }
    top = topDict(static_cast<int32_t>(charsetAt), static_cast<int32_t>(charstringsAt), static_cast<int32_t>(privSize),
                  static_cast<int32_t>(privAt), static_cast<int32_t>(fdArrayAt), static_cast<int32_t>(fdselectAt));
    return header + names + CffIndex({top}) + strings + gsubrs + charset + EncodingTable + fdselect + charstringIndex +
           tail;
  }
};

}  // namespace pdf::testing
