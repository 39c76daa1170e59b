/*
 * Converts between UTF-8, UTF-16 in either byte order and PDF text strings. A reader (ReadUTF8 or
 * ReadUTF16) decodes the input into code points and hands each one to Writer::Put, which applies
 * the error mode, the target's limit and the byte-order-mark rule. Put then calls the encoder
 * subclass to append to the caller's string. Start must run before the first Put, because it
 * writes a requested mark and records where content begins; a false from Put makes the reader
 * stop. The public functions clear the output, choose the forms and connect a reader to a writer.
 */
#include "pdf/core/base/pdf_unicode.h"

#include <cstdint>

#include "pdf/core/base/pdf_doc_encoding_data.h"
#include "pdf/core/base/pdf_text_helpers.h"

namespace pdf {

using encoding_data::kPDFDocEncoding;

namespace {

// Lies above every code point, so it can travel in the same uint32_t as real characters; Put
// always treats it as invalid.
constexpr uint32_t kIllFormed = 0xFFFFFFFF;  // marks ill-formed input

// The mask catches the last two code points of every plane, for example 0x1FFFE and 0x1FFFF, and
// the range covers U+FDD0 to U+FDEF.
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
    // Mode 0 cuts the output back to this size, so a mark written here survives the cut.
    afterStart_ = Size();
  }
  // False when conversion must stop.
  bool Put(uint32_t cp) {
    // U+FFFD itself counts as invalid, so mode 2 skips replacement characters that are already in
    // the input.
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
          // This mode writes invalid code points unchanged, except the ill-formed marker, which
          // has no character of its own and becomes U+FFFD.
          if (cp == kIllFormed) cp = 0xFFFD;
          break;
      }
    }
    // With BOMMode 1 a U+FEFF is dropped only while the output is still empty; any later one is
    // written.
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
      // Example: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D and 0xF600 & 0x3FF = 0x200,
      // giving the units D83D and DE00.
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
    // Example: U+00E4 becomes 0xC0 | 3 = C3 followed by 0x80 | 0x24 = A4.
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
// Only form 0 gives false. Forms above 4 set the limit to kNone, so every code point above 0 fails
// Put's limit test.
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
  // Forms 1 and 3 read units as they are; every other form reads them byte-swapped.
  const bool big = SourceForm != 1 && SourceForm != 3;
  const bool combine = SourceForm == 1 || SourceForm == 2;
  auto unit = [&](size_t i) { return big ? Swap16(uint16_t(S[i])) : uint16_t(S[i]); };
  for (size_t i = 0; i < S.size();) {
    uint32_t u = unit(i);
    size_t used = 1;
    // Only forms 1 and 2 combine, and only a high surrogate directly followed by a low one. Any
    // other surrogate reaches Put alone, which rejects it.
    if (combine && u >= 0xD800 && u <= 0xDBFF && i + 1 < S.size()) {
      const uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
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
    // lo and hi bound the first continuation byte. They are narrowed after E0 and F0 to exclude
    // overlong forms, after ED to exclude surrogates, and after F4 to stay within U+10FFFF.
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
      // Fewer than need bytes remain. One mark is written, and it skips one byte, or two when a
      // 4-byte lead has exactly two bytes after it; the remaining bytes are read again as new
      // leads.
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
      // Otherwise the skip includes the bad byte: for E2 28 A1 the bad byte is at k = 1, so E2 and
      // 28 are both skipped. In mode 2, a 3-byte lead with a bad second byte skips only the lead.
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
  // Start runs before this test, so a requested mark is still written when Stop is non-zero.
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
  // Options: no stop, U+FFFD for invalid input, a leading U+FEFF dropped, little-endian UTF-16 up
  // to U+10FFFF.
  ConvertUTF8ToUTF16(S, out, 0, 3, 1, 1);
  return out;
}

std::string WideToUTF8(std::u16string_view S) {
  std::string out;
  // Source form 1 reads the units as they are and combines surrogate pairs.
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
      // An odd final byte is paired with a zero low byte. Building high | low << 8 leaves each
      // unit byte-swapped, and source form 2 swaps it back.
      units.push_back(char16_t(high | low << 8));
    }
    ConvertUTF16(units, out, 2, 3, 1, 1);
  } else if (S.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    // The FF FE units are copied without validation, and an odd final byte is dropped.
    for (size_t i = 2; i + 1 < S.size(); i += 2) out.push_back(char16_t(byte(i) | byte(i + 1) << 8));
  } else {
    out.reserve(S.size());
    // Each byte maps through kPDFDocEncoding to exactly one unit.
    for (size_t i = 0; i < S.size(); ++i) out.push_back(char16_t(kPDFDocEncoding[byte(i)]));
  }
  return out;
}

}  // namespace pdf
