/*
 * Resolves font requests to installed files through a fontconfig configuration built from
 * BuiltinFontsConf, and reads font files into memory. The catalogue's Impl holds that
 * configuration, a mutex and three caches: sorted sfnt candidates per request, raw family names
 * per charset, and finished family lists per charset. The catalogue's methods lock the mutex, and
 * the Impl helpers expect it to be held already. Find and FindTrueType pick from the cached
 * candidate list, FindForCharacter sorts afresh and checks charset coverage, and Families merges
 * installed names with mapped Windows names. ReadFontFile loads the bytes and locates a face
 * inside a collection.
 */
#include "pdf/sysfont/system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace pdf::sysfont {

namespace {

// Windows families the font analysis looks for by name; listed by Families()
// when the configuration maps them to an installed font.
constexpr const char* kWindowsFamilies[] = {
    "Arial",          "Arial Narrow",      "Book Antiqua",        "Bookman Old Style",
    "Calibri",        "Cambria",           "Century Gothic",      "Century Schoolbook",
    "Consolas",       "Courier New",       "Georgia",             "Lucida Console",
    "Lucida Sans Unicode", "Microsoft Sans Serif", "Monotype Corsiva", "MS Sans Serif",
    "MS Serif",       "Palatino Linotype", "Segoe UI",            "Symbol",
    "Tahoma",         "Times New Roman",   "Trebuchet MS",        "Verdana",
    "Webdings",       "Wingdings",
};

// Windows CJK family names per charset; Families adds only those that the configuration resolves
// to an installed family.
struct CjkFamilies {
  int charset;
  std::vector<const char*> names;
};

const std::vector<CjkFamilies>& CjkWindowsFamilies() {
  static const std::vector<CjkFamilies> table = {
      {kShiftJisCharset, {"MS Mincho", "MS PMincho", "MS Gothic", "MS PGothic"}},
      {kHangulCharset, {"Batang", "Dotum", "Gulim"}},
      {kGb2312Charset, {"SimSun", "SimHei"}},
      {kChineseBig5Charset, {"MingLiU", "PMingLiU"}},
  };
  return table;
}

// Lowers only A–Z and leaves other bytes untouched, so non-ASCII names compare exactly.
std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // AsciiLower keeps the length, so the size check only rejects early and never changes the
  // result.
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

std::string PatternString(FcPattern* pattern, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  // A missing value and the end of a multi-valued list both give an empty string; Installed relies
  // on this to stop.
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

bool FileStartsWith(const std::string& path, std::string_view magic) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // A file shorter than the signature fails the size check.
  char head[4] = {};
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return got >= magic.size() && std::memcmp(head, magic.data(), magic.size()) == 0;
}

// Reads the location of one candidate; sfnt-ness from the format fontconfig
// reports, checked against the file's signature for CFF-flavoured files (a
// bare CFF file is no sfnt).
FontLocation LocationOf(FcPattern* font) {
  FontLocation location;
  location.file = PatternString(font, FC_FILE);
  int index = 0;
  // Only the low 16 bits of the fontconfig index become the face index.
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) location.index = index & 0xFFFF;
  location.family = PatternString(font, FC_FAMILY);
  location.style = PatternString(font, FC_STYLE);
  const std::string format = PatternString(font, FC_FONTFORMAT);
  // TrueType means an sfnt with quadratic outlines. CFF may be a bare CFF file or an sfnt wrapper,
  // told apart by the first four bytes. Any other format leaves sfnt false, and callers then
  // filter it out.
  if (format == "TrueType") {
    location.sfnt = true;
    location.truetype_outlines = true;
  } else if (format == "CFF") {
    location.sfnt = FileStartsWith(location.file, "OTTO") || FileStartsWith(location.file, "ttcf");
  }
  return location;
}

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct FcObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, FcObjectSetDeleter>;

// Code pages used by FamiliesInCodePage; every charset other than the four CJK ones converts to
// CP1252.
std::string_view CodePageForCharset(int charset) {
  switch (charset) {
    case kShiftJisCharset: return "CP932";
    case kHangulCharset: return "CP949";
    case kGb2312Charset: return "CP936";
    case kChineseBig5Charset: return "CP950";
    default: return "CP1252";
  }
}

std::optional<std::string> ConvertFromUtf8(const std::string& text, std::string_view code_page) {
  iconv_t cd = iconv_open(std::string(code_page).c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string input = text;
  // Sized generously so that one iconv call can convert everything; any shortfall would leave
  // input unconsumed and yield empty.
  std::string output(text.size() * 4 + 8, '\0');
  char* in = input.data();
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  const size_t result = iconv(cd, &in, &in_left, &out, &out_left);
  iconv_close(cd);
  // Any unconvertible character or leftover input makes the whole name unusable, rather than
  // truncating it.
  if (result == static_cast<size_t>(-1) || in_left != 0) return std::nullopt;
  output.resize(output.size() - out_left);
  return output;
}

}  // namespace

// Gives the fontconfig language tag used in requests; an unlisted charset gives empty, which adds
// no language constraint.
std::string_view LanguageForCharset(int charset) {
  switch (charset) {
    case kShiftJisCharset: return "ja";
    case kHangulCharset: return "ko";
    case 130: return "ko";  // Johab
    case kGb2312Charset: return "zh-cn";
    case kChineseBig5Charset: return "zh-tw";
    case 161: return "el";
    case 162: return "tr";
    case 163: return "vi";
    case 177: return "he";
    case 178: return "ar";
    case 186: return "lt";
    case 204: return "ru";
    case 222: return "th";
    case 238: return "pl";
    default: return {};
  }
}

struct SystemFontCatalog::Impl {
  FcConfig* config = nullptr;
  std::mutex mutex;
  using Key = std::tuple<std::string, bool, bool, int>;
  // The key holds the lowered family, bold, italic and charset, so requests that differ only in
  // letter case share an entry.
  std::map<Key, std::vector<FontLocation>> candidates;  // sorted sfnt candidates per request
  std::map<int, std::vector<std::string>> installed;    // raw family lists per charset
  std::map<int, std::vector<std::string>> families;     // Families() per charset

  ~Impl() {
    if (config != nullptr) FcConfigDestroy(config);
  }

  // Builds a fontconfig query: the family when one is given, weight and slant from the flags, a
  // language for known charsets, and scalable fonts only. The configuration and default
  // substitutions then fill in aliases and defaults before sorting.
  PatternPtr RequestPattern(const FontRequest& request) const {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return pattern;
    if (!request.family.empty()) {
      FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    const std::string lang(LanguageForCharset(request.charset));
    if (!lang.empty()) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
  }

  // The sorted sfnt candidates of a request; cached. Caller holds the mutex.
  const std::vector<FontLocation>& Candidates(const FontRequest& request) {
    Key key{AsciiLower(request.family), request.bold, request.italic, request.charset};
    auto found = candidates.find(key);
    if (found != candidates.end()) return found->second;
    std::vector<FontLocation> list;
    if (config != nullptr) {
      PatternPtr pattern = RequestPattern(request);
      FcResult result = FcResultNoMatch;
      // With trim set to FcTrue, FcFontSort drops fonts that add no character coverage beyond the
      // fonts sorted before them.
      FontSetPtr sorted(pattern ? FcFontSort(config, pattern.get(), FcTrue, nullptr, &result) : nullptr);
      if (sorted) {
        for (int i = 0; i < sorted->nfont; ++i) {
          FontLocation location = LocationOf(sorted->fonts[i]);
          // Only sfnt files with a path are kept, so a request that matches only other formats
          // yields an empty list.
          if (location.sfnt && !location.file.empty()) list.push_back(std::move(location));
        }
      }
    }
    // Bounds memory by dropping the whole cache once it holds more than 512 entries; the new entry
    // is inserted after the clear.
    if (candidates.size() > 512) candidates.clear();
    return candidates.emplace(std::move(key), std::move(list)).first->second;
  }

  // Every installed family name (all values of each font) for a charset;
  // cached. Caller holds the mutex.
  const std::vector<std::string>& Installed(int charset) {
    const std::string lang(LanguageForCharset(charset));
    // Only the four CJK charsets get their own entry and a language filter; every other charset
    // shares the kDefaultCharset list of all scalable fonts.
    const bool script = charset == kShiftJisCharset || charset == kHangulCharset ||
                        charset == kGb2312Charset || charset == kChineseBig5Charset;
    const int key = script ? charset : kDefaultCharset;
    auto found = installed.find(key);
    if (found != installed.end()) return found->second;
    std::vector<std::string> names;
    if (config != nullptr) {
      PatternPtr pattern(FcPatternCreate());
      if (script) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
      FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
      ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, nullptr));
      FontSetPtr fonts(FcFontList(config, pattern.get(), objects.get()));
      if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
          // A font may carry several family values; all of them are collected until PatternString
          // returns empty.
          for (int n = 0;; ++n) {
            std::string name = PatternString(fonts->fonts[i], FC_FAMILY, n);
            if (name.empty()) break;
            names.push_back(std::move(name));
          }
        }
      }
    }
    return installed.emplace(key, std::move(names)).first->second;
  }

  // The family a name stands for after the configuration's substitutions.
  std::string SubstitutedFamily(std::string_view family) const {
    PatternPtr pattern(FcPatternCreate());
    const std::string name(family);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Runs only the configuration's substitution rules, with no match; the first family value
    // after them is returned.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    return PatternString(pattern.get(), FC_FAMILY);
  }

  // True when the substituted name appears among the installed names for the charset, ignoring
  // ASCII case only.
  bool HasFamilyLocked(std::string_view family, int charset) {
    if (config == nullptr || family.empty()) return false;
    const std::string target = SubstitutedFamily(family);
    const auto& names = Installed(charset);
    for (const auto& name : names) {
      if (EqualsIgnoringAsciiCase(name, target)) return true;
    }
    return false;
  }
};

SystemFontCatalog& SystemFontCatalog::Instance() {
  // Built once, on first call, from the embedded configuration, following C++ static-local
  // initialisation.
  static SystemFontCatalog catalog(BuiltinFontsConf());
  return catalog;
}

SystemFontCatalog::SystemFontCatalog(std::string_view config_text) : impl_(std::make_unique<Impl>()) {
  FcConfig* config = FcConfigCreate();
  // A failed create, load or build leaves config null, and every lookup then finds nothing.
  if (config == nullptr) return;
  const std::string text(config_text);
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return;
  }
  impl_->config = config;
}

SystemFontCatalog::~SystemFontCatalog() = default;

bool SystemFontCatalog::Usable() const {
  if (impl_->config == nullptr) return false;
  std::lock_guard lock(impl_->mutex);
  // Usable means that at least one scalable family name is installed under the loaded
  // configuration.
  return !impl_->Installed(kDefaultCharset).empty();
}

std::optional<FontLocation> SystemFontCatalog::Find(const FontRequest& request) {
  std::lock_guard lock(impl_->mutex);
  const auto& list = impl_->Candidates(request);
  if (list.empty()) return std::nullopt;
  return list.front();
}

std::optional<FontLocation> SystemFontCatalog::FindTrueType(const FontRequest& request) {
  std::lock_guard lock(impl_->mutex);
  const auto& list = impl_->Candidates(request);
  if (list.empty()) return std::nullopt;
  // Only a candidate of the family the request resolves to counts as a
  // better choice than the first one; otherwise the first stays.
  const std::string& family = list.front().family;
  for (const auto& location : list) {
    if (location.truetype_outlines && EqualsIgnoringAsciiCase(location.family, family)) return location;
  }
  return list.front();
}

std::optional<FontLocation> SystemFontCatalog::FindForCharacter(const FontRequest& request, char32_t code) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->config == nullptr) return std::nullopt;
  PatternPtr pattern = impl_->RequestPattern(request);
  FcResult result = FcResultNoMatch;
  // Sorted afresh on each call, without caching, because the answer depends on the code point.
  FontSetPtr sorted(pattern ? FcFontSort(impl_->config, pattern.get(), FcTrue, nullptr, &result) : nullptr);
  if (!sorted) return std::nullopt;
  for (int i = 0; i < sorted->nfont; ++i) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch) continue;
    // Fonts without a charset entry, or not covering the code, are skipped; the first covering
    // sfnt in sort order wins.
    if (!FcCharSetHasChar(charset, static_cast<FcChar32>(code))) continue;
    FontLocation location = LocationOf(sorted->fonts[i]);
    if (location.sfnt && !location.file.empty()) return location;
  }
  return std::nullopt;
}

bool SystemFontCatalog::HasFamily(std::string_view family, int charset) {
  std::lock_guard lock(impl_->mutex);
  return impl_->HasFamilyLocked(family, charset);
}

std::vector<std::string> SystemFontCatalog::Families(int charset) {
  std::lock_guard lock(impl_->mutex);
  const bool script = charset == kShiftJisCharset || charset == kHangulCharset ||
                      charset == kGb2312Charset || charset == kChineseBig5Charset;
  const int key = script ? charset : kDefaultCharset;
  auto found = impl_->families.find(key);
  if (found != impl_->families.end()) return found->second;

  // Copied, so the cached Installed list is not altered.
  std::vector<std::string> names = impl_->Installed(key);
  if (script) {
    for (const auto& entry : CjkWindowsFamilies()) {
      if (entry.charset != key) continue;
      for (const char* name : entry.names) {
        // A Windows name is listed only if the configuration maps it to an installed family.
        if (impl_->HasFamilyLocked(name, key)) names.emplace_back(name);
      }
    }
  } else {
    for (const char* name : kWindowsFamilies) {
      if (impl_->HasFamilyLocked(name, key)) names.emplace_back(name);
    }
  }
  std::erase_if(names, [](const std::string& name) { return name.empty() || name[0] == '@'; });
  // A stable sort by lowered name puts case variants next to each other so that unique can
  // collapse them. The first spelling met wins, and installed names come before the added Windows
  // names.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return AsciiLower(a) < AsciiLower(b);
  });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return EqualsIgnoringAsciiCase(a, b); }),
              names.end());
  // Cached per key; later calls return a copy.
  return impl_->families.emplace(key, std::move(names)).first->second;
}

std::vector<std::string> SystemFontCatalog::FamiliesInCodePage(int charset) {
  const std::string_view code_page = CodePageForCharset(charset);
  std::vector<std::string> out;
  for (const auto& name : Families(charset)) {
    auto converted = ConvertFromUtf8(name, code_page);
    // The 31-byte limit applies to the converted bytes, so a CJK name counts in its code-page
    // encoding.
    if (converted && converted->size() <= 31) out.push_back(std::move(*converted));
  }
  return out;
}

std::optional<FontFileData> ReadFontFile(const FontLocation& location, uint64_t max_bytes) {
  std::ifstream in(location.file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  // tellg at the end gives the size; empty files and files over max_bytes give empty.
  if (size <= 0 || static_cast<uint64_t>(size) > max_bytes) return std::nullopt;
  FontFileData data;
  data.bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(data.bytes.data(), size)) return std::nullopt;
  const auto& b = data.bytes;
  // Reads a big-endian 32-bit value at a byte offset; each byte goes through uint8_t so that a
  // signed char does not sign-extend.
  auto u32 = [&b](size_t at) -> uint64_t {
    return (uint64_t{static_cast<uint8_t>(b[at])} << 24) | (uint64_t{static_cast<uint8_t>(b[at + 1])} << 16) |
           (uint64_t{static_cast<uint8_t>(b[at + 2])} << 8) | uint64_t{static_cast<uint8_t>(b[at + 3])};
  };
  // A collection header needs 12 bytes, with the face count at offset 8 and face offsets starting
  // at 12. For index 1 the offset is read at 16, so at least 20 bytes are required.
  if (b.size() >= 12 && b.compare(0, 4, "ttcf") == 0) {
    data.collection = true;
    const uint64_t count = u32(8);
    const uint64_t index = static_cast<uint64_t>(location.index);
    if (index >= count || 12 + 4 * (index + 1) > b.size()) return std::nullopt;
    data.face_offset = u32(12 + 4 * index);
    // An offset at or past the file end is rejected.
    if (data.face_offset >= b.size()) return std::nullopt;
  }
  return data;
}

}  // namespace pdf::sysfont
