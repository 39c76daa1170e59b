/*
 * Maps font names from PDF documents to requests for installed fonts. A name passes through a
 * fixed sequence of rewrites: subset prefixes and "MT" endings are cut, standard-14 aliases become
 * their substitute name from kStandardFontRows, and style endings become bold and italic flags.
 * What is left is matched against the installed family list, with the descriptor Flags as the last
 * resort. For CJK fonts, SelectCJKCharset picks the character set from the CMap, and a
 * PreferredCJKFamily function picks a family name. SelectCJKFont then checks that name, or its
 * code-page spelling from kNativeNames, against the families installed for that charset, before
 * falling back to SubstituteSystemFont; family names leave through FamilyToUtf8.
 */
#include "pdf/fonts/font_substitution.h"

#include <iconv.h>

#include <algorithm>

#include "pdf/core/base/pdf_string_list.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/core/text/pdf_encoding.h"

namespace pdf {

// Rows 1 to 4 are the Courier designs, 5 to 8 Helvetica, 9 to 12 Times, 13 Symbol and 14
// ZapfDingbats. LatinStandardFontRow's cut at 12 and SubstituteSimpleFont's family choice depend
// on this order. Every alias, the last one included, ends in "*" so that StandardFontRow can
// search for Name + "*".
const TPDFStandardFontRow kStandardFontRows[14] = {
    {"Courier*CourierNew*CourierNewPS*", "CourierNew", 629, -157},
    {"Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS,Bold*CourierNewPS,BoldMT,Bold*"
     "CourierNewPS-Bold*",
     "CourierNew,Bold", 626, -142},
    {"Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*CourierNewPS-BoldItalic*",
     "CourierNew,BoldItalic", 626, -142},
    {"Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-Italic*"
     "CourierNewPS,ItalicMT,Italic*",
     "CourierNew,Italic", 629, -157},
    {"Helvetica*Arial*ArialMT*HelveticaNeue-Roman*HelveticaNeue-UltraLight*", "Arial", 718, -207},
    {"Helvetica-Bold*Arial,BoldMT,Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-Bold*HelveticaNeue,Bold*",
     "Arial,Bold", 718, -207},
    {"Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*",
     "Arial,BoldItalic", 718, -207},
    {"Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*", "Arial,Italic", 718, -207},
    {"Times-Roman*TimesNewRoman*TimesNewRomanPS*", "TimesNewRoman", 683, -217},
    {"Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS,Bold*",
     "TimesNewRoman,Bold", 676, -205},
    {"Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*", "TimesNewRoman,Italic", 683,
     -205},
    {"Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*",
     "TimesNewRoman,BoldItalic", 699, -205},
    {"Symbol*", "Symbol", 699, -205},
    {"ZapfDingbats*", "ZapfDingbats", 699, -205},
};

int32_t StandardFontRow(std::string_view Name) {
  // The "*" after the name stops a bare prefix from matching: "Helvet*" occurs in no row, so
  // "Helvet" gives 0. The search is by substring, so a name equal to the tail of an alias still
  // matches that alias.
  const std::string key = std::string(Name) + "*";
  int32_t row = 0;
  for (int32_t i = 0; i < 14; ++i) {
    // There is no break, so the loop always visits all 14 rows, and when the key occurs in several
    // rows the last one wins.
    if (std::string_view(kStandardFontRows[i].Aliases).find(key) != std::string_view::npos) row = i + 1;
  }
  return row;
}

namespace {

// A trailing "MT" and the first "MT-" removed.
std::string StripMT(std::string_view Name) {
  std::string n(Name);
  // For example, "TimesNewRomanPS-BoldMT" loses its trailing "MT" and becomes
  // "TimesNewRomanPS-Bold"; only the first "MT-" found after that is erased.
  if (EndsWithA(n, "MT")) n.resize(n.size() - 2);
  const size_t at = n.find("MT-");
  if (at != std::string::npos) n.erase(at, 3);
  return n;
}

// The name without its "MT" endings and then without a subset prefix (six
// capital letters and "+").
std::string WithoutMTAndSubsetPrefix(std::string_view Name) {
  std::string n = StripMT(Name);
  // The prefix counts only when at least one character follows the "+" and all six bytes before it
  // are ASCII capitals, so "ABCDEF+Arial,BoldItalic" becomes "Arial,BoldItalic". MT endings are
  // stripped first, so "ABCDEF+ArialMT" ends as "Arial".
  if (n.size() > 7 && n[6] == '+' &&
      std::all_of(n.begin(), n.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
    n.erase(0, 7);
  }
  return n;
}

// This is the iconv source encoding for a charset's family names; any charset outside the four CJK
// ones is read as CP1252.
std::string_view CodePageName(int32_t Charset) {
  switch (Charset) {
    case sysfont::kShiftJisCharset: return "CP932";
    case sysfont::kHangulCharset: return "CP949";
    case sysfont::kGb2312Charset: return "CP936";
    case sysfont::kChineseBig5Charset: return "CP950";
    default: return "CP1252";
  }
}

// True for the four CJK charsets that CodePageName gives their own code page; SelectCJKFont uses
// it to choose which installed-family list to search.
bool IsScriptCharset(int32_t Charset) {
  return Charset == sysfont::kShiftJisCharset || Charset == sysfont::kHangulCharset ||
         Charset == sysfont::kGb2312Charset || Charset == sysfont::kChineseBig5Charset;
}

std::string RemoveAll(std::string_view S, std::string_view What) { return StringReplaceA(S, What, ""); }

bool ListHas(const TZerpaPDFStringList& list, std::string_view name) { return list.IndexOf(name) >= 0; }

}  // namespace

// Only StripMT is applied, not the subset-prefix removal: "ArialMT" becomes "Arial" (row 5), but
// "ABCDEF+Arial" gives 0.
int32_t StandardFontNumber(std::string_view BaseFont) { return StandardFontRow(StripMT(BaseFont)); }

std::string FamilyToUtf8(std::string_view Family, int32_t Charset) {
  // Pure ASCII names are returned as they are, without opening a converter.
  const bool ascii = std::all_of(Family.begin(), Family.end(), [](char c) { return uint8_t(c) < 0x80; });
  if (ascii) return std::string(Family);
  iconv_t cd = iconv_open("UTF-8", std::string(CodePageName(Charset)).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(Family);
  // Each input byte yields at most one code point, and a code point takes at most four UTF-8
  // bytes, so Family.size() * 4 leaves room for the whole conversion in one iconv call.
  std::string in(Family), out(Family.size() * 4 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  const size_t result = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  // The descriptor is closed before the result is checked, so both the failure path and the
  // success path release it.
  iconv_close(cd);
  // On an invalid or incomplete sequence the partial output is dropped and the original bytes come
  // back.
  if (result == static_cast<size_t>(-1)) return std::string(Family);
  // outLeft counts the unused bytes, so this trims the buffer to what iconv wrote.
  out.resize(out.size() - outLeft);
  return out;
}

sysfont::FontRequest SubstituteSystemFont(std::string_view FontName, int32_t Flags, int32_t Charset) {
  sysfont::FontRequest font;
  // Charset only labels the request; the family search below always uses the default-charset
  // family list.
  font.charset = Charset;
  // 1. "MT" endings and a subset prefix.
  std::string n = WithoutMTAndSubsetPrefix(FontName);
  // 2. A standard font's substitute name.
  if (const int32_t row = StandardFontRow(n)) n = kStandardFontRows[row - 1].Substitute;
  // 3. Cut at the first "+".
  if (const size_t plus = n.find('+'); plus != std::string::npos) n.resize(plus);
  // 4. Style words.
  static constexpr std::pair<const char*, const char*> kStyleWords[] = {
      {"-Bold", ",Bold"},         {"-Medium", ",Bold"},         {"-Italic", ",Italic"},
      {"-It", ",Italic"},         {"-Oblique", ",Italic"},      {"-BoldItalic", ",BoldItalic"},
      {"-BoldOblique", ",BoldItalic"},
  };
  // Each ending is tested against the name as rewritten by the rows before it, so "Carlito-Medium"
  // becomes "Carlito,Bold". "-BoldItalic" ends in neither "-Bold" nor "-Italic", so the last two
  // rows catch what the earlier rows leave.
  for (const auto& [ending, replacement] : kStyleWords) {
    if (EndsWithA(n, ending)) n = StringReplaceA(n, ending, replacement);
  }
  // Collapses a bold that arrives twice, as in "Foo,Bold-Bold", which the "-Bold" row turns into
  // "Foo,Bold,Bold".
  n = StringReplaceA(n, ",Bold,Bold", ",Bold");
  // 5. No dashes.
  n = RemoveAll(n, "-");
  // 6. Style from the endings.
  if (EndsWithA(n, ",Bold")) {
    // ",BoldItalic" ends in neither ",Bold" nor ",Italic", so only the third test takes it. A name
    // ending in ",Italic,Bold" gets both flags from the first two tests, in this order.
    n.resize(n.size() - 5);
    font.bold = true;
  }
  if (EndsWithA(n, ",Italic")) {
    n.resize(n.size() - 7);
    font.italic = true;
  }
  if (EndsWithA(n, ",BoldItalic")) {
    n.resize(n.size() - 11);
    font.bold = font.italic = true;
  }
  // 7. An installed family.
  const TZerpaPDFStringList& families = GetSystemFontFamilies(sysfont::kDefaultCharset);
  // Installed names are compared without spaces and dashes, the same form the PDF name has after
  // step 5; for example, "Liberation Serif" compacts to "LiberationSerif".
  auto compact = [](const std::string& f) { return RemoveAll(RemoveAll(f, " "), "-"); };
  // Converts the installed name with the default charset's code page and returns the request with
  // the style gathered so far.
  auto take = [&](const std::string& family) {
    font.family = FamilyToUtf8(family, sysfont::kDefaultCharset);
    return font;
  };
  if (!n.empty()) {
    // A styled name first looks for a family that carries the style word in its own name; for
    // example, "Foo" with bold set matches an installed "Foo Bold". Failing that, the plain family
    // is taken below with the flags still set.
    if (font.bold || font.italic) {
      for (int i = 0; i < families.Count(); ++i) {
        const std::string& f = families.Get(i);
        // Comparing first bytes skips most families before a compacted copy is built.
        if (f.empty() || f[0] != n[0]) continue;
        const std::string c = compact(f);
        if ((font.bold && c == n + "Bold") || (font.italic && c == n + "Italic")) return take(f);
      }
    }
    for (int i = 0; i < families.Count(); ++i) {
      const std::string& f = families.Get(i);
      if (f.empty() || f[0] != n[0]) continue;
      // Trace of "ABCDEF+LiberationSerif-Bold": steps 1 to 6 leave "LiberationSerif" with bold
      // set. The styled loop finds no "LiberationSerifBold", and here "Liberation Serif" matches
      // after compacting.
      if (f == n || compact(f) == n) return take(f);
      // A name with "Italic" glued on without a dash or comma, such as "FooItalic", selects family
      // "Foo" and turns italic on.
      if (f + "Italic" == n) {
        font.italic = true;
        return take(f);
      }
    }
    // Tried only when nothing matched. "LiberationMono-Regular" became "LiberationMonoRegular" in
    // step 5, and its base "LiberationMono" matches "Liberation Mono"; a name of just "Regular"
    // leaves an empty base, which is skipped.
    if (EndsWithA(n, "Regular")) {
      const std::string base = n.substr(0, n.size() - 7);
      for (int i = 0; i < families.Count(); ++i) {
        const std::string& f = families.Get(i);
        if (f.empty() || base.empty() || f[0] != base[0]) continue;
        if (f == base || compact(f) == base) return take(f);
      }
    }
  }
  // Reached for an empty name or when no family matched. Serif (2) is tested before FixedPitch
  // (1), so Flags 3 asks for "Times New Roman". Bold and italic found in the name stay, and Italic
  // (64) can only add italic: "NoSuchFont-Bold" with 64 yields Arial, bold and italic.
  font.family = (Flags & 2) ? "Times New Roman" : (Flags & 1) ? "Courier New" : "Arial";
  if (Flags & 64) font.italic = true;
  return font;
}

int32_t LatinStandardFontRow(std::string_view FontName) {
  const int32_t row = StandardFontRow(WithoutMTAndSubsetPrefix(FontName));
  // Rows 13 and 14, Symbol and ZapfDingbats, count as no Latin standard font.
  return row <= 12 ? row : 0;
}

sysfont::FontRequest SubstituteSimpleFont(std::string_view FontName, int32_t Flags) {
  sysfont::FontRequest font = SubstituteSystemFont(FontName, Flags);
  // Only the family is replaced; bold and italic come from SubstituteSystemFont. For example,
  // "TimesNewRomanPS-BoldMT" is row 10 and becomes "Times", keeping the bold that the substitute
  // "TimesNewRoman,Bold" produced.
  if (const int32_t row = LatinStandardFontRow(FontName); row > 0)
    font.family = row <= 4 ? "Courier" : row <= 8 ? "Helvetica" : "Times";
  return font;
}

TPDFCJKCharset SelectCJKCharset(std::string_view CMapName, std::string_view CIDSystemInfo) {
  // These are whole-name matches for CMaps that the substring tests below would not catch, such as
  // "H" or "V".
  static constexpr const char* kJapaneseNames[] = {
      "H",     "V",     "78-H",  "78-V",     "EUC-H",    "EUC-V",    "78-EUC-H", "78-EUC-V",
      "Ext-H", "Ext-V", "NWP-H", "NWP-V",    "Add-H",    "Add-V",    "Hankaku",  "Hiragana",
      "Katakana", "Roman", "WP-Symbol",
  };
  auto has = [&](std::string_view part) { return CMapName.find(part) != std::string_view::npos; };
  // Japanese is decided first, so a CMap with "JIS" or "RKSJ" anywhere in its name is Japanese
  // whatever else it contains.
  const bool japanese = has("JIS") || has("RKSJ") ||
                        std::any_of(std::begin(kJapaneseNames), std::end(kJapaneseNames),
                                    [&](const char* n) { return CMapName == n; });
  if (japanese) return {128, 932};
  if (has("GB")) return {134, 936};
  // "UniKS" catches Unicode Korean CMaps such as "UniKS-UTF16-H", which lack "KSC".
  if (has("KSC") || has("UniKS")) return {129, 949};
  if (has("B5") || has("CNS")) return {136, 950};
  // CIDSystemInfo is consulted only for Identity CMaps. "Identity-H" with "Adobe-Korea1-2" gives
  // {129, 949}. "Custom" with "Adobe-Japan1-6", and "Identity-H" with "Adobe-Identity-0", both
  // fall through.
  if (StartsWithA(CMapName, "Identity-")) {
    if (StartsWithA(CIDSystemInfo, "Adobe-Japan1-")) return {128, 932};
    if (StartsWithA(CIDSystemInfo, "Adobe-GB1-")) return {134, 936};
    if (StartsWithA(CIDSystemInfo, "Adobe-Korea1-")) return {129, 949};
    if (StartsWithA(CIDSystemInfo, "Adobe-CNS1-")) return {136, 950};
  }
  // A zero charset and code page mean no CJK script.
  return {};
}

namespace {

// Native family names in their Windows code page.
const std::string kMincho = "\x82\x6C\x82\x72\x96\xBE\x92\xA9";
const std::string kMincho2 = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
const std::string kPMincho = "\x82\x6C\x82\x72\x82\x6F\x96\xBE\x92\xA9";
const std::string kPMincho2 = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";
const std::string kGothic = "\x82\x6C\x82\x72\x83\x53\x83\x56\x83\x62\x83\x4E";
const std::string kGothic2 = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
const std::string kPGothic = "\x82\x6C\x82\x72\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
const std::string kPGothic2 = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
const std::string kMingLiu = "\x8D\xD7\x96\xBE\xE9\x93";
const std::string kPMingLiu = "\x90\x56\x8D\xD7\x96\xBE\xE9\x93";
const std::string kDFKai = "\x95\x57\x9E\xB2\xE9\x93";
const std::string kSimSun = "\x91\x76\xE9\x93";
const std::string kNSimSun = "\x90\x56\x91\x76\xE9\x93";

// One kNativeNames row: an ASCII family prefix and up to two code-page spellings to try; Second is
// null when a row has only one spelling.
struct NativeName {
  const char* Prefix;
  const std::string* Native;
  const std::string* Second;
};
// SelectCJKFont stops at the first row whose Prefix begins PreferredFamily. A prefix that begins
// with another row's prefix must therefore come before that row.
const NativeName kNativeNames[] = {
    {"MS Mincho", &kMincho, &kMincho2},     {"MS PMincho", &kPMincho, &kPMincho2},
    {"MS Gothic", &kGothic, &kGothic2},     {"MS PGothic", &kPGothic, &kPGothic2},
    {"MingLiu", &kMingLiu, nullptr},        {"PMingLiu", &kPMingLiu, nullptr},
    {"DFKai-SB", &kDFKai, nullptr},         {"SimSun", &kSimSun, nullptr},
    {"NSimSun", &kNSimSun, nullptr},
};

std::string PanoseFamily(std::string_view Panose) {
  // Only bytes 0, 1 and 3 are read; a string shorter than four bytes, or any other combination,
  // gives "MS Mincho". Example: bytes 2, 11, 0, 9 give "MS PGothic".
  if (Panose.size() >= 4) {
    const uint8_t a = uint8_t(Panose[0]), b = uint8_t(Panose[1]), d = uint8_t(Panose[3]);
    if (a == 2 && b == 11 && d == 9) return "MS PGothic";
    if (a == 2 && b == 11 && d == 0) return "MS Gothic";
    if (a == 2 && b == 2 && d == 9) return "MS PMincho";
    if (a == 2 && b == 2 && d == 0) return "MS Mincho";
  }
  return "MS Mincho";
}

}  // namespace

std::string PreferredCJKFamilyTrueType(std::string_view FontName, int32_t Flags, std::string_view Panose,
                                       int32_t* ForcedCharset) {
  // Prefix tests run in order and the first hit returns, so a new row must go before any row whose
  // prefix also begins the new name.
  auto starts = [&](std::string_view prefix) { return StartsWithA(FontName, prefix); };
  if (starts("HGPGothicE")) return "MS PGothic";
  if (starts("HGPSoeiKakugothicUB") || starts("HGSSoeiKakugothicUB")) {
    // Returns "MS PMincho" only when Serif (2), Symbolic (4) and Script (8) are all set; if any
    // one is missing, the result is "MS PGothic".
    return (Flags & 2) && (Flags & 4) && (Flags & 8) ? "MS PMincho" : "MS PGothic";
  }
  if (starts("HGSSoeiKakupoptai")) return "MS PGothic";
  if (starts("SimSun") || starts("HYSMyeongJo")) return "SimSun";
  if (starts("HGPSoeiKakupoptai")) return "MS PMincho";
  if (starts("YentiEGP-Medium-SJIS")) return "MS PGothic";
  if (starts("HGPSoeiPresenceEB")) return "MS PMincho";
  if (starts("MS-Mincho")) {
    // Written only here and only when the caller passed a pointer; every other return leaves
    // *ForcedCharset untouched.
    if (ForcedCharset) *ForcedCharset = 128;
    return "MS Mincho";
  }
  if (starts("MS-PGothic")) return "MS PGothic";
  if (starts("MS-Gothic") || starts("Century")) return "MS Gothic";
  // These names are spelled in a Windows code page and compared byte for byte with the constants
  // above.
  if (starts(kPMincho)) return "MS PMincho";
  if (starts(kMincho)) return "MS Mincho";
  if (starts(kPGothic)) return "MS PGothic";
  if (starts(kGothic)) return "MS Gothic";
  if (starts(kPMincho2)) return "MS PMincho";
  if (starts(kMincho2)) return "MS Mincho";
  if (starts(kPGothic2)) return "MS PGothic";
  if (starts(kGothic2)) return "MS Gothic";
  if (starts("Meiryo")) return "MS PGothic";
  if (starts(kMingLiu)) return "MingLiu";
  if (starts(kPMingLiu)) return "PMingLiu";
  if (starts(kDFKai)) return "DFKai-SB";
  if (starts(kSimSun)) return "SimSun";
  if (starts(kNSimSun)) return "NSimSun";
  if (starts("RodinPlus-DB") || starts("MatissePlus-DB") || starts("MatissePlus-M") || starts("MatissePlus-B")) {
    return "MS PGothic";
  }
  if (starts("HGMaruGothicMPRO")) return "MS PMincho";
  if (starts("DFKaiShu-SB-Estd-BF")) return "DFKai-SB";
  if (starts("PMingLiU")) return "PMingLiU";
  // Any non-empty Panose ends the search here, even one too short for PanoseFamily to read, which
  // then gives "MS Mincho".
  if (!Panose.empty()) return PanoseFamily(Panose);
  const bool fixed = Flags & 1, serif = Flags & 2, symbolic = Flags & 4, script = Flags & 8;
  // A fixed-pitch TrueType font never gets a P family: serif or script gives "MS Mincho", and
  // symbolic gives "MS Gothic".
  if (fixed) {
    if (serif) return "MS Mincho";
    if (symbolic) return "MS Gothic";
    if (script) return "MS Mincho";
    return "MS Mincho";
  }
  if (serif) return "MS PMincho";
  if (symbolic) return "MS PGothic";
  if (script) return "MS PMincho";
  // Without any of these bits, the font's own name is the preferred family ("Unknown" stays
  // "Unknown"), so SelectCJKFont looks it up as given; an empty name becomes "MS Mincho".
  return FontName.empty() ? "MS Mincho" : std::string(FontName);
}

std::string PreferredCJKFamilyType1(std::string_view FontName, int32_t Flags, std::string_view Panose) {
  auto starts = [&](std::string_view prefix) { return StartsWithA(FontName, prefix); };
  if (starts("HeiseiKakuGo-W5")) return "MS Gothic";
  if (starts("HYGoThic")) return "Dotum";
  if (starts("STSongStd-Light-Acro")) return "MS Mincho";
  if (starts("AdobeSongStd-Light")) return "MS PMincho";
  if (starts("AdobeMingStd-Light")) return "MS Mincho";
  if (starts("KozMinPr6N")) return "MS PMincho";
  if (starts("KozGoPr6N")) return "MS PGothic";
  if (starts("GothicBBB")) return "MS PGothic";
  if (starts("Ryumin-Light")) return "MS Mincho";
  if (starts("RodinPlus-DB")) return "MS PGothic";
  if (starts("MatissePlus-DB") || starts("MatissePlus-M")) return "MS PMincho";
  if (starts("MatissePlus-B")) return "MS Mincho";
  if (!Panose.empty()) return PanoseFamily(Panose);
  const bool fixed = Flags & 1, serif = Flags & 2, symbolic = Flags & 4, script = Flags & 8;
  // The Type 1 table maps the flags the other way round from the TrueType one. Fixed pitch gets
  // the P families and proportional fonts the non-P ones, so Flags 3 gives "MS PMincho". With no
  // bits the result is "MS Mincho", never FontName.
  if (fixed) {
    if (serif) return "MS PMincho";
    if (symbolic) return "MS PGothic";
    if (script) return "MS PMincho";
    return "MS Mincho";
  }
  if (serif) return "MS Mincho";
  if (symbolic) return "MS Gothic";
  if (script) return "MS Mincho";
  return "MS Mincho";
}

sysfont::FontRequest SelectCJKFont(std::string_view PreferredFamily, int32_t Charset, std::string_view FontName,
                                   int32_t Flags) {
  sysfont::FontRequest font;
  font.charset = Charset;
  // Style comes only from FontName's ending; ",BoldItalic" ends in neither ",Bold" nor ",Italic",
  // so only the third test fires for it.
  if (EndsWithA(FontName, ",Bold")) font.bold = true;
  if (EndsWithA(FontName, ",Italic")) font.italic = true;
  if (EndsWithA(FontName, ",BoldItalic")) font.bold = font.italic = true;
  // The four CJK charsets get their own family list, so a family installed only for another script
  // is not found; any other charset uses the default list.
  const TZerpaPDFStringList& families = GetSystemFontFamilies(IsScriptCharset(Charset) ? Charset : sysfont::kDefaultCharset);
  // An installed preferred family is converted with the code page of the request's charset.
  if (ListHas(families, PreferredFamily)) {
    font.family = FamilyToUtf8(PreferredFamily, Charset);
    return font;
  }
  // Only the first row whose Prefix begins PreferredFamily is tried, because of the break below;
  // its Native spelling is tried before Second.
  for (const NativeName& row : kNativeNames) {
    if (!StartsWithA(PreferredFamily, row.Prefix)) continue;
    for (const std::string* native : {row.Native, row.Second}) {
      if (native && ListHas(families, *native)) {
        font.family = FamilyToUtf8(*native, Charset);
        return font;
      }
    }
    break;
  }
  // Families exist for this charset but none matched. SubstituteSystemFont decides from FontName
  // and Flags, searching the default-charset list, and its own bold and italic are returned rather
  // than the ones set above.
  if (families.Count() > 0) {
    sysfont::FontRequest substitute = SubstituteSystemFont(FontName, Flags, Charset);
    substitute.charset = Charset;
    return substitute;
  }
  // No installed family for the script: let the installed-font layer find
  // one for the preferred family.
  font.family = FamilyToUtf8(PreferredFamily, Charset);
  return font;
}

}  // namespace pdf
