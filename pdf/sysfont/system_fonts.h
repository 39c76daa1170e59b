// Installed fonts: finding a font file by family, style and character set.
//
// The catalog reads the fontconfig configuration that the engine compiles in
// (fonts.conf beside this file), which includes the system configuration and
// maps the Windows families that PDF documents name ("Arial", "Times New
// Roman", "Courier New", "Symbol", "MS Mincho", ...) to installed fonts with
// the same metrics. It never changes fontconfig's process-wide current
// configuration.
//
// Thread safety: every operation may be called from any thread; lookups are
// serialised inside the catalog.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pdf::sysfont {

// Windows character sets that select a script, as the font analysis passes them.
enum WindowsCharset : int {
  kAnsiCharset = 0,
  kDefaultCharset = 1,
  kSymbolCharset = 2,
  kShiftJisCharset = 128,
  kHangulCharset = 129,
  kGb2312Charset = 134,
  kChineseBig5Charset = 136,
};

// What a caller asks for: a family name (UTF-8), a style and a character set.
struct FontRequest {
  std::string family;
  bool bold = false;
  bool italic = false;
  int charset = kDefaultCharset;
};

// An installed font found for a request.
struct FontLocation {
  std::string file;          // absolute path of the font file
  int index = 0;             // face index inside a collection file
  std::string family;        // the found font's family name
  std::string style;         // the found font's style name
  bool sfnt = false;         // a TrueType or OpenType container
  bool truetype_outlines = false;  // quadratic ('glyf') outlines rather than CFF
};

// The bytes of a font file and where the selected face's tables start.
struct FontFileData {
  std::string bytes;            // the whole file
  uint64_t face_offset = 0;     // offset of the face's table directory (0 outside collections)
  bool collection = false;      // the file is a TrueType collection ('ttcf')
};

// The fontconfig language tag for a Windows character set ("ja", "ko",
// "zh-cn", "zh-tw", ...), empty for sets that select no particular script.
std::string_view LanguageForCharset(int charset);

class SystemFontCatalog {
 public:
  // The process-wide catalog over the compiled-in configuration.
  static SystemFontCatalog& Instance();

  // A catalog over the given configuration text (fonts.conf syntax); for
  // tests and tools. An unusable text gives a catalog that finds nothing.
  explicit SystemFontCatalog(std::string_view config_text);
  ~SystemFontCatalog();
  SystemFontCatalog(const SystemFontCatalog&) = delete;
  SystemFontCatalog& operator=(const SystemFontCatalog&) = delete;

  // True when the configuration loaded and lists at least one font.
  bool Usable() const;

  // The best installed scalable sfnt font for the request (fontconfig's
  // fallback order: a family that is not installed still finds a font).
  // Empty only when no font is installed at all.
  std::optional<FontLocation> Find(const FontRequest& request);

  // Like Find, preferring fonts with TrueType ('glyf') outlines among the
  // candidates fontconfig sorts for the request.
  std::optional<FontLocation> FindTrueType(const FontRequest& request);

  // The first candidate for the request that covers the Unicode character.
  std::optional<FontLocation> FindForCharacter(const FontRequest& request, char32_t code);

  // Whether a family name resolves to an installed font of that family or of
  // the family the configuration maps it to (so "Arial" is installed when its
  // metric twin is).
  bool HasFamily(std::string_view family, int charset = kDefaultCharset);

  // Installed family names for a character set (UTF-8), sorted and free of
  // duplicates ignoring ASCII case; names beginning with "@" are left out.
  // Sets that select a script list the families covering its language. The
  // Windows names that the configuration maps to an installed font are
  // listed too.
  std::vector<std::string> Families(int charset);

  // Families() in the character set's Windows code page (1252, 932, 949,
  // 936, 950); names that do not convert, or are longer than 31 bytes, are
  // left out.
  std::vector<std::string> FamiliesInCodePage(int charset);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text of the compiled-in fonts.conf.
std::string_view BuiltinFontsConf();

// Reads a font file; the face offset comes from the collection header when
// the file is a 'ttcf' collection. Empty on a read failure or a file larger
// than max_bytes.
std::optional<FontFileData> ReadFontFile(const FontLocation& location,
                                         uint64_t max_bytes = 100u << 20);

}  // namespace pdf::sysfont
