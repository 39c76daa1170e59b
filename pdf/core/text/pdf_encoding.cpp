#include "pdf/core/text/pdf_encoding.h"

#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "pdf/core/text/pdf_encoding_data.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/text/pdf_resources.h"
#include "pdf/core/base/pdf_string_list.h"
#include "pdf/core/base/pdf_text_helpers.h"

namespace pdf {

using namespace encoding_data;

namespace {

// Index into kLatinGlyphs (sorted by name in byte order), or -1.
int LatinIndexOf(std::string_view Name) {
  const auto* end = kLatinGlyphs + kLatinGlyphCount;
  const auto* it = std::lower_bound(kLatinGlyphs, end, Name,
                                    [](const TLatinGlyph& g, std::string_view n) { return std::string_view(g.Name) < n; });
  return it != end && std::string_view(it->Name) == Name ? int(it - kLatinGlyphs) : -1;
}

int SymbolIndexOf(std::string_view Name) {
  const auto* end = kSymbolGlyphs + kSymbolGlyphCount;
  const auto* it = std::lower_bound(kSymbolGlyphs, end, Name,
                                    [](const TSymbolGlyph& g, std::string_view n) { return std::string_view(g.Name) < n; });
  return it != end && std::string_view(it->Name) == Name ? int(it - kSymbolGlyphs) : -1;
}

// The inflated glyph list, loaded once.
const std::string& GlyphList() {
  static const std::string list = LoadEngineResource(15902);
  return list;
}

bool AllDigits(std::string_view S) {
  return !S.empty() && std::all_of(S.begin(), S.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// ------------------------------------------------------ encodings and names

void GetEncodingGlyphNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names) {
  switch (Vector) {
    case TPDFEncodingVector::peStandard:
    case TPDFEncodingVector::peMacRoman:
    case TPDFEncodingVector::peWinAnsi:
    case TPDFEncodingVector::pePDFDoc: {
      Names.fill(std::string());
      for (const auto& g : kLatinGlyphs) {
        const int code = Vector == TPDFEncodingVector::peStandard   ? g.StandardCode
                         : Vector == TPDFEncodingVector::peMacRoman ? g.MacRomanCode
                         : Vector == TPDFEncodingVector::peWinAnsi  ? g.WinAnsiCode
                                                                    : g.PDFDocCode;
        if (code >= 0 && code < 256) Names[size_t(code)] = g.Name;
      }
      for (int code = 0; code < 256; ++code) {
        std::string& name = Names[size_t(code)];
        if (!name.empty()) continue;
        if (Vector == TPDFEncodingVector::peWinAnsi) {
          name = code < 33 ? ".notdef" : code == 160 ? "space" : code == 173 ? "hyphen" : "bullet";
        } else if (Vector == TPDFEncodingVector::peMacRoman && code == 202) {
          name = "space";
        } else {
          name = ".notdef";
        }
      }
      break;
    }
    case TPDFEncodingVector::peMacExpertEncoding:
      Names.fill(".notdef");
      for (const auto& g : kMacExpertGlyphs) Names[size_t(g.Code)] = g.Name;
      break;
    case TPDFEncodingVector::peSymbol:
      Names.fill(std::string());
      for (const auto& g : kSymbolGlyphs) Names[size_t(g.Code)] = g.Name;
      break;
    default:
      Names.fill(".notdef");
      break;
  }
}

void GetSymbolUnicodeNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names) {
  Names.fill(std::string());
  if (Vector != TPDFEncodingVector::peSymbol) return;
  for (const auto& g : kSymbolGlyphs) {
    char text[8];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(g.Unicode));
    Names[size_t(g.Code)] = text;
  }
}

uint16_t GlyphNameToUnicode(std::string_view Name) {
  if (Name.empty()) return 0;
  uint16_t result = 0;
  const std::string& list = GlyphList();
  const uint8_t first = uint8_t(Name[0]);
  if (first >= 0x41 && first <= 0x7A && list.size() >= 174) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(list.data());
    const size_t slot = size_t(first - 0x41) * 3;
    size_t pos = (size_t(p[slot]) | size_t(p[slot + 1]) << 8 | size_t(p[slot + 2]) << 16);
    pos = pos > 0 ? pos - 1 : 0;  // stored 1-based
    while (pos < list.size()) {
      const size_t len = p[pos];
      if (pos + 1 + len + 2 > list.size()) break;
      const std::string_view name(list.data() + pos + 1, len);
      if (len == Name.size()) {
        if (name == Name) {
          result = uint16_t(p[pos + 1 + len] | p[pos + 2 + len] << 8);
          break;
        }
        if (name[0] != Name[0]) break;
      }
      pos += 1 + len + 2;
    }
  }
  if (Name.size() > 1 && Name[0] == 'C' && AllDigits(Name.substr(1))) {
    result = uint16_t(StrToIntDefA(Name.substr(1), 0));
  }
  return result;
}

std::string UnicodeToGlyphName(uint16_t Code) {
  for (const auto& g : kLatinGlyphs)
    if (g.Unicode == Code) return g.Name;
  for (const auto& g : kSymbolGlyphs)
    if (g.Unicode == Code) return g.Name;
  return {};
}

void GlyphNamesToUnicode(const TPDFCharsetNames& Names, TPDFCharsetWide& Texts) {
  for (size_t code = 0; code < 256; ++code) {
    Texts[code] = std::u16string(1, char16_t(GlyphNameToUnicode(Names[code])));
  }
}

namespace {

uint8_t WinAnsiOfUnicode(int64_t Unicode) {
  for (const auto& g : kLatinGlyphs) {
    if (g.Unicode == Unicode) return g.WinAnsiCode > 0 ? uint8_t(g.WinAnsiCode) : 0;
  }
  return 0;
}

}  // namespace

std::array<std::string, 256> GlyphNamesToWinAnsi(const TPDFCharsetNames& Names) {
  std::array<std::string, 256> bytes;
  for (size_t code = 0; code < 256; ++code) {
    const std::string& name = Names[code];
    uint8_t b = WinAnsiOfUnicode(GlyphNameToUnicode(name));
    if (b == 0 && name.compare(0, 4, "CID:") == 0) {
      // Text after "CID:" that is no number gives 0 rather than an error.
      const int32_t value = StrToIntDefA(std::string_view(name).substr(4), -1);
      if (value >= 0) b = WinAnsiOfUnicode(value);
    }
    bytes[code] = std::string(1, char(b));
  }
  return bytes;
}

int StandardGlyphIndex(std::string_view Name) { return LatinIndexOf(Name) + 1; }

void GetStandardFontWidths(int Font, const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths) {
  if (Font >= 1 && Font <= kLatinFontCount) {
    for (size_t code = 0; code < 256; ++code) {
      const int i = LatinIndexOf(Names[code]);
      Widths[code] = i >= 0 ? kLatinWidths[Font - 1][i] : 750;
    }
  } else if (Font == 13) {
    for (size_t code = 0; code < 256; ++code) {
      const int i = SymbolIndexOf(Names[code]);
      Widths[code] = i >= 0 ? kSymbolGlyphs[i].Width : 750;
    }
  } else if (Font == 14) {
    for (int code = 32; code <= 254; ++code) Widths[size_t(code)] = kZapfDingbatsWidths[code - 32];
  }
}

// ------------------------------------------------------------ UTF converters

namespace {

constexpr uint32_t kIllFormed = 0xFFFFFFFF;  // marks ill-formed input

bool IsNonCharacter(uint32_t cp) { return (cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF); }

// Writes code points under the error, byte-order-mark and limit rules.
class Writer {
 public:
  Writer(int ErrorMode, int BOMMode, uint32_t Limit) : error_(ErrorMode), bom_(BOMMode), limit_(Limit) {}
  virtual ~Writer() = default;

  void Start() {
    if (bom_ == 2) {
      WriteCodePoint(0xFEFF);
      bomWritten_ = true;
    }
    afterStart_ = Size();
  }
  // False when conversion must stop.
  bool Put(uint32_t cp) {
    const bool invalid = cp == kIllFormed || cp > limit_ || (cp >= 0xD800 && cp <= 0xDFFF) ||
                         IsNonCharacter(cp) || cp == 0xFFFD;
    if (invalid) {
      switch (error_) {
        case 0:
          Truncate(afterStart_);
          ok_ = false;
          return false;
        case 1:
          ok_ = false;
          return false;
        case 2:
          return true;
        case 3:
          cp = 0xFFFD;
          break;
        default:
          if (cp == kIllFormed) cp = 0xFFFD;
          break;
      }
    }
    if (cp == 0xFEFF && bom_ == 1 && Size() == 0) return true;
    WriteCodePoint(cp);
    return true;
  }
  bool ok() const { return ok_; }

 protected:
  virtual void WriteCodePoint(uint32_t cp) = 0;
  virtual size_t Size() const = 0;
  virtual void Truncate(size_t n) = 0;

 private:
  int error_;
  int bom_;
  uint32_t limit_;
  bool bomWritten_ = false;
  size_t afterStart_ = 0;
  bool ok_ = true;
};

uint16_t Swap16(uint16_t u) { return uint16_t((u >> 8) | (u << 8)); }

class UTF16Writer : public Writer {
 public:
  UTF16Writer(std::u16string& Out, int ErrorMode, int BOMMode, uint32_t Limit, bool BigEndian)
      : Writer(ErrorMode, BOMMode, Limit), out_(Out), big_(BigEndian) {}

 protected:
  void WriteCodePoint(uint32_t cp) override {
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      Unit(uint16_t(0xD800 + (cp >> 10)));
      Unit(uint16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      Unit(uint16_t(cp));
    }
  }
  size_t Size() const override { return out_.size(); }
  void Truncate(size_t n) override { out_.resize(n); }

 private:
  void Unit(uint16_t u) { out_.push_back(char16_t(big_ ? Swap16(u) : u)); }
  std::u16string& out_;
  bool big_;
};

class UTF8Writer : public Writer {
 public:
  UTF8Writer(std::string& Out, int ErrorMode, int BOMMode) : Writer(ErrorMode, BOMMode, 0x10FFFF), out_(Out) {}

 protected:
  void WriteCodePoint(uint32_t cp) override {
    if (cp < 0x80) {
      out_.push_back(char(cp));
    } else if (cp < 0x800) {
      out_.push_back(char(0xC0 | (cp >> 6)));
      out_.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out_.push_back(char(0xE0 | (cp >> 12)));
      out_.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out_.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out_.push_back(char(0xF0 | (cp >> 18)));
      out_.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out_.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out_.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  size_t Size() const override { return out_.size(); }
  void Truncate(size_t n) override { out_.resize(n); }

 private:
  std::string& out_;
};

// Limit of a UTF-16 target form; 0 for "no conversion"; kNone accepts nothing.
constexpr uint32_t kNone = 0;
bool TargetOf(int TargetForm, uint32_t& Limit, bool& BigEndian) {
  switch (TargetForm) {
    case 0: return false;
    case 1: Limit = 0x10FFFF; BigEndian = false; return true;
    case 2: Limit = 0x10FFFF; BigEndian = true; return true;
    case 3: Limit = 0xFFFF; BigEndian = false; return true;
    case 4: Limit = 0xFFFF; BigEndian = true; return true;
    default: Limit = kNone; BigEndian = false; return true;
  }
}

// Feeds the code points of UTF-16 input to the writer. SourceForm 1-4+.
void ReadUTF16(std::u16string_view S, int SourceForm, Writer& W) {
  const bool big = SourceForm != 1 && SourceForm != 3;
  const bool combine = SourceForm == 1 || SourceForm == 2;
  auto unit = [&](size_t i) { return big ? Swap16(uint16_t(S[i])) : uint16_t(S[i]); };
  for (size_t i = 0; i < S.size();) {
    uint32_t u = unit(i);
    size_t used = 1;
    if (combine && u >= 0xD800 && u <= 0xDBFF && i + 1 < S.size()) {
      const uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        used = 2;
      }
    }
    if (!W.Put(u)) return;
    i += used;
  }
}

// Feeds the code points of UTF-8 input, marking ill-formed sequences.
void ReadUTF8(std::string_view S, int ErrorMode, Writer& W) {
  const auto* p = reinterpret_cast<const uint8_t*>(S.data());
  const size_t n = S.size();
  for (size_t i = 0; i < n;) {
    const uint8_t lead = p[i];
    size_t need = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    uint32_t cp = 0;
    if (lead < 0x80) {
      if (!W.Put(lead)) return;
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      if (!W.Put(kIllFormed)) return;
      ++i;
      continue;
    }
    if (i + need >= n) {  // cut off by the end of the data
      const size_t used = (need == 3 && n - i - 1 == 2) ? 2 : 1;
      if (!W.Put(kIllFormed)) return;
      i += used;
      continue;
    }
    size_t k = 1;
    bool bad = false;
    for (; k <= need; ++k) {
      const uint8_t b = p[i + k];
      const uint8_t low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
      if (b < low || b > high) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (bad) {
      const bool leadOnly = ErrorMode == 2 && need == 2 && k == 1;
      if (!W.Put(kIllFormed)) return;
      i += leadOnly ? 1 : k + 1;
      continue;
    }
    if (!W.Put(cp)) return;
    i += need + 1;
  }
}

}  // namespace

bool ConvertUTF8ToUTF16(std::string_view S, std::u16string& Out, int Stop, int ErrorMode, int BOMMode,
                        int TargetForm) {
  Out.clear();
  uint32_t limit = 0;
  bool big = false;
  if (!TargetOf(TargetForm, limit, big)) return false;
  UTF16Writer w(Out, ErrorMode, BOMMode, limit, big);
  w.Start();
  if (Stop != 0) return false;
  ReadUTF8(S, ErrorMode, w);
  return w.ok();
}

bool ConvertUTF16(std::u16string_view S, std::u16string& Out, int SourceForm, int ErrorMode, int BOMMode,
                  int TargetForm) {
  Out.clear();
  uint32_t limit = 0;
  bool big = false;
  if (SourceForm == 0 || !TargetOf(TargetForm, limit, big)) return false;
  UTF16Writer w(Out, ErrorMode, BOMMode, limit, big);
  w.Start();
  ReadUTF16(S, SourceForm, w);
  return w.ok();
}

bool ConvertUTF16ToUTF8(std::u16string_view S, std::string& Out, int SourceForm, int ErrorMode,
                        int BOMMode, int Stop) {
  Out.clear();
  if (SourceForm == 0) return false;
  UTF8Writer w(Out, ErrorMode, BOMMode);
  w.Start();
  if (Stop != 0) return false;
  ReadUTF16(S, SourceForm, w);
  return w.ok();
}

std::u16string UTF8ToWide(std::string_view S) {
  std::u16string out;
  ConvertUTF8ToUTF16(S, out, 0, 3, 1, 1);
  return out;
}

std::string WideToUTF8(std::u16string_view S) {
  std::string out;
  ConvertUTF16ToUTF8(StripWideLengthMarker(S), out, 1, 3, 1, 0);
  return out;
}

std::u16string PDFTextToWide(std::string_view S) {
  std::u16string out;
  const auto byte = [&S](size_t i) { return uint8_t(S[i]); };
  if (S.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    // Units in big-endian byte order, held swapped for the big-endian source form.
    std::u16string units;
    for (size_t i = 0; i < S.size(); i += 2) {
      const uint8_t high = byte(i), low = i + 1 < S.size() ? byte(i + 1) : 0;
      units.push_back(char16_t(high | low << 8));
    }
    ConvertUTF16(units, out, 2, 3, 1, 1);
  } else if (S.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    for (size_t i = 2; i + 1 < S.size(); i += 2) out.push_back(char16_t(byte(i) | byte(i + 1) << 8));
  } else {
    out.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) out.push_back(char16_t(kPDFDocEncoding[byte(i)]));
  }
  return out;
}

// ------------------------------------------------------------- font families

namespace {

// fontconfig language of a Windows character set; empty: every font.
const char* LanguageOfCharset(int Charset) {
  switch (Charset) {
    case 0: return "en";       // ANSI (Western)
    case 128: return "ja";     // Shift-JIS
    case 129: return "ko";     // Hangul
    case 130: return "ko";     // Johab
    case 134: return "zh-cn";  // GB2312
    case 136: return "zh-tw";  // Big5
    case 161: return "el";
    case 162: return "tr";
    case 163: return "vi";
    case 177: return "he";
    case 178: return "ar";
    case 186: return "lt";     // Baltic
    case 204: return "ru";
    case 222: return "th";
    case 238: return "pl";     // Eastern Europe
    default: return "";        // 1 (default), 2 (symbol) and others
  }
}

const char* CodePageOfCharset(int Charset) {
  switch (Charset) {
    case 128: return "CP932";
    case 129: return "CP949";
    case 134: return "CP936";
    case 136: return "CP950";
    default: return "CP1252";
  }
}

// UTF-8 text in a code page; false when it does not convert.
bool ToCodePage(const std::string& Utf8, const char* CodePage, std::string& Out) {
  iconv_t cd = iconv_open(CodePage, "UTF-8");
  if (cd == iconv_t(-1)) return false;
  std::string in = Utf8;
  Out.assign(in.size() * 4 + 4, '\0');
  char* src = in.data();
  size_t srcLeft = in.size();
  char* dst = Out.data();
  size_t dstLeft = Out.size();
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == size_t(-1) || srcLeft != 0) return false;
  Out.resize(Out.size() - dstLeft);
  return true;
}

std::vector<std::string> EnumerateFamilies(int Charset) {
  std::vector<std::string> names;
  // A configuration of our own, so fontconfig's process-wide current one stays untouched.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return names;
  FcPattern* pattern = FcPatternCreate();
  const char* lang = LanguageOfCharset(Charset);
  FcLangSet* langs = nullptr;
  if (*lang) {
    langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
  }
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
        names.emplace_back(reinterpret_cast<const char*>(family));
      }
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  if (langs) FcLangSetDestroy(langs);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return names;
}

}  // namespace

TZerpaPDFStringList& GetSystemFontFamilies(int Charset) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<TZerpaPDFStringList>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = cache[Charset];
  if (!slot) {
    slot = std::make_unique<TZerpaPDFStringList>();
    std::vector<std::string> names;
    for (const std::string& utf8 : EnumerateFamilies(Charset)) {
      std::string name;
      if (!ToCodePage(utf8, CodePageOfCharset(Charset), name)) continue;
      if (name.empty() || name.size() > 31 || name[0] == '@') continue;
      names.push_back(std::move(name));
    }
    // fontconfig reports families in no particular order; sorting first lets
    // the comparison with the name added last remove every duplicate.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return PDFCompareText(a, b) < 0; });
    for (const std::string& name : names) {
      const int count = slot->Count();
      if (count > 0 && PDFCompareText(slot->Get(count - 1), name) == 0) continue;
      slot->Add(name);
    }
    slot->SetSorted(true);
  }
  return *slot;
}

std::string GetDingbatsFontProgram() { return LoadEngineResource(15903); }

}  // namespace pdf
