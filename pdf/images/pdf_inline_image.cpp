#include "pdf/images/pdf_inline_image.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "pdf/canvas/pdf_object_reading.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/core/filters/pdf_filters.h"

namespace pdf {

namespace {

// Candidates of the Flate search with a run-length stage are tried at most
// this often (each try decodes the whole prefix again).
constexpr int kMaxRunLengthCandidates = 256;
// The Flate search inflates no more than this (in all, over every candidate).
constexpr size_t kMaxTrialOutput = size_t{256} << 20;

bool IsWhite(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// The content text with 1-based, bounds-checked access: bytes outside the
// text read as 0.
class TText {
 public:
  explicit TText(std::string_view text) : L(int64_t(text.size())), fText(text) {}
  const int64_t L;
  uint8_t At(int64_t p) const { return p >= 1 && p <= L ? uint8_t(fText[size_t(p - 1)]) : 0; }
  bool Has(int64_t p, std::string_view s) const {
    if (p < 1 || p + int64_t(s.size()) - 1 > L) return false;
    return fText.substr(size_t(p - 1), s.size()) == s;
  }
  std::string_view Range(int64_t from, int64_t to) const {  // inclusive, clamped
    from = std::max<int64_t>(from, 1);
    to = std::min(to, L);
    if (to < from) return {};
    return fText.substr(size_t(from - 1), size_t(to - from + 1));
  }

 private:
  std::string_view fText;
};

std::string NextInlineToken(const TText& t, int64_t& pos) {
  while (pos <= t.L && IsWhite(t.At(pos))) ++pos;
  if (pos > t.L) return std::string();
  const int64_t start = pos;
  if (pos == t.L) {
    ++pos;
    return std::string(t.Range(start, start));
  }
  const uint8_t c = t.At(pos);
  if (c == '(') {
    int depth = 0;
    while (pos <= t.L) {
      const uint8_t b = t.At(pos);
      if (b == '\\') {
        pos += 2;
        continue;
      }
      if (b == '(') ++depth;
      if (b == ')' && --depth == 0) {
        ++pos;
        break;
      }
      ++pos;
    }
    return std::string(t.Range(start, pos - 1));
  }
  if (c == '<') {
    while (pos <= t.L && t.At(pos) != '>') ++pos;
    while (pos <= t.L && t.At(pos) == '>') ++pos;
    return std::string(t.Range(start, pos - 1));
  }
  if (c == '[' || c == ']' || c == '\'') {
    ++pos;
    return std::string(1, char(c));
  }
  ++pos;
  while (pos <= t.L) {
    const uint8_t b = t.At(pos);
    if (IsWhite(b) || b == '(' || b == '/' || b == '<' || b == '[' || b == ']') break;
    ++pos;
  }
  return std::string(t.Range(start, pos - 1));
}

// The tokens after "[" up to and including "]", joined as "[ a b ]".
std::string JoinArray(const TText& t, int64_t& pos, bool expand) {
  std::string joined = "[ ";
  for (;;) {
    std::string token = NextInlineToken(t, pos);
    if (token.empty()) break;
    joined += expand ? ExpandInlineAbbreviation(token) : token;
    joined += ' ';
    if (token == "]") break;
  }
  return TrimA(joined);
}

TPDFObject* LookupColorSpaceResource(const std::string& name, const TPDFFindObjectEvent& lookup,
                                     TPDFObject* resources) {
  if (!resources || name.empty()) return nullptr;
  TPDFDictionary* dict = DictionaryOf(resources, lookup);
  if (!dict) return nullptr;
  auto* spaces = PDFObjAs<TPDFDictionary>(ResolvedValue(dict, "ColorSpace", lookup));
  if (!spaces) return nullptr;
  return ResolvedValue(spaces, std::string_view(name).substr(1), lookup);
}

std::string ResolveInlineColorSpace(const std::string& name, const TPDFFindObjectEvent& lookup,
                                    TPDFObject* resources) {
  if (std::string_view("/DeviceGray/DeviceRGB/DeviceCMYK/Indexed").find(name) != std::string_view::npos)
    return name.substr(1);
  if (!resources) return std::string();
  const auto* array = PDFObjAs<TPDFArray>(LookupColorSpaceResource(name, lookup, resources));
  if (array && array->Count() > 1)
    if (const auto* family = PDFObjAs<TPDFName>(ResolvePDFObject(array->GetItem(0), lookup)))
      return family->Name() == "CalRGB" ? std::string("DeviceRGB") : family->Name();
  return "/DeviceRGB";
}

bool IsEIDelimited(const TText& t, int64_t p) {
  if (p <= t.L && !IsWhite(t.At(p))) return false;
  if (p <= t.L - 10)
    for (int64_t i = p + 1; i <= p + 10; ++i) {
      const uint8_t b = t.At(i);
      if (!IsWhite(b) && (b < 0x20 || b > 0x7A)) return false;
    }
  return true;
}

// Advances over entropy-coded data: to the next 0xFF that is not followed by 0x00.
void SkipEntropyData(const TText& t, int64_t& pos) {
  while (pos <= t.L - 2 && !(t.At(pos) == 0xFF && t.At(pos + 1) != 0x00)) ++pos;
}

// Walks the JPEG markers from the start marker at pos; true with pos after
// the end marker when it was reached.
bool WalkJPEGMarkers(const TText& t, int64_t& pos) {
  pos += 2;  // the start marker has no length
  while (pos <= t.L - 1) {
    if (t.At(pos) != 0xFF) return false;
    const uint8_t m = t.At(pos + 1);
    pos += 2;
    if (m == 0xD9) return true;
    if (m == 0xFF) {
      --pos;  // a fill byte before the marker
      continue;
    }
    if ((m >= 0xD0 && m <= 0xD7) || m == 0x01 || m == 0xD8) {
      SkipEntropyData(t, pos);
      continue;
    }
    if (pos + 1 > t.L) return false;
    const int64_t length = (int64_t(t.At(pos)) << 8) | t.At(pos + 1);
    if (length < 2) return false;
    pos += length;
    if (m == 0xDA) SkipEntropyData(t, pos);
  }
  return false;
}

// Counts the bytes a growing zlib stream inflates to, fed piece by piece.
class TTrialInflater {
 public:
  TTrialInflater() { fOk = inflateInit(&fStream) == Z_OK; }
  ~TTrialInflater() {
    if (fOk) inflateEnd(&fStream);
  }
  // Feeds Data (the bytes after those fed before); returns the total output.
  int64_t Feed(std::string_view data, int64_t cap) {
    if (!fOk || fEnded) return fTotal;
    fStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    fStream.avail_in = uInt(data.size());
    uint8_t buffer[16384];
    while (fStream.avail_in > 0 && fTotal < cap) {
      fStream.next_out = buffer;
      fStream.avail_out = sizeof buffer;
      const int r = inflate(&fStream, Z_NO_FLUSH);
      fTotal += int64_t(sizeof buffer - fStream.avail_out);
      if (r == Z_STREAM_END || (r != Z_OK && r != Z_BUF_ERROR)) {
        fEnded = true;
        break;
      }
      if (r == Z_BUF_ERROR) break;
    }
    return fTotal;
  }

 private:
  z_stream fStream{};
  bool fOk = false;
  bool fEnded = false;
  int64_t fTotal = 0;
};

}  // namespace

std::string ExpandInlineAbbreviation(std::string_view Value) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"/G", "/DeviceGray"},        {"/RGB", "/DeviceRGB"},         {"/CMYK", "/DeviceCMYK"},
      {"/I", "/Indexed"},           {"/AHx", "/ASCIIHexDecode"},    {"/A85", "/ASCII85Decode"},
      {"/LZW", "/LZWDecode"},       {"/Fl", "/FlateDecode"},        {"/RL", "/RunLengthDecode"},
      {"/CCF", "/CCITTFaxDecode"},  {"/DCT", "/DCTDecode"},
  };
  for (const auto& [abbreviation, name] : kNames)
    if (Value == abbreviation) return std::string(name);
  return std::string(Value);
}

bool ParseInlineImage(std::string_view Text, int32_t& Pos, TPDFInlineImage& Img, const TPDFFindObjectEvent& Lookup,
                      TPDFObject* Resources) {
  Img = TPDFInlineImage{};
  if (Text.size() >= size_t(INT32_MAX) - 16) return false;
  const TText t(Text);
  const int64_t L = t.L;
  int64_t pos = std::max<int32_t>(Pos, 1);
  auto done = [&](bool result) {
    Pos = int32_t(std::min<int64_t>(pos, int64_t(INT32_MAX)));
    return result;
  };

  // 1. The dictionary.
  std::string token;
  for (;;) {
    token = NextInlineToken(t, pos);
    if (token.empty() || token == "ID") break;
    if (token == "/W" || token == "/Width") {
      Img.Width = StrToIntDefA(NextInlineToken(t, pos), 0);
    } else if (token == "/H" || token == "/Height") {
      Img.Height = StrToIntDefA(NextInlineToken(t, pos), 0);
    } else if (token == "/BPC" || token == "/BitsPerComponent") {
      Img.BitsPerComponent = StrToIntDefA(NextInlineToken(t, pos), 0);
    } else if (token == "/IM" || token == "/ImageMask") {
      Img.ImageMask = NextInlineToken(t, pos) == "true";
      if (Img.ImageMask) Img.ColorSpace = "/DeviceGray";
    } else if (token == "/CS" || token == "/ColorSpace") {
      const std::string value = ExpandInlineAbbreviation(NextInlineToken(t, pos));
      if (value == "[") {
        Img.ColorSpace = JoinArray(t, pos, true);
      } else if (!value.empty() && value[0] == '/') {
        Img.ColorSpaceObj = LookupColorSpaceResource(value, Lookup, Resources);
        Img.ColorSpace = ResolveInlineColorSpace(value, Lookup, Resources);
      } else {
        Img.ColorSpace = value;
      }
    } else if (token == "/D" || token == "/Decode") {
      const std::string value = NextInlineToken(t, pos);
      Img.Decode = value == "[" ? JoinArray(t, pos, false) : value;
    } else if (token == "/DP" || token == "/DecodeParms") {
      const std::string value = NextInlineToken(t, pos);
      Img.DecodeParms = value == "[" ? JoinArray(t, pos, false) : "[ " + TrimA(value) + " ]";
    } else if (token == "/F" || token == "/Filter") {
      const std::string value = ExpandInlineAbbreviation(NextInlineToken(t, pos));
      Img.Filter = value == "[" ? JoinArray(t, pos, true) : value;
    }
  }
  if (Img.BitsPerComponent == 0 && Img.ColorSpace == "/DeviceGray") Img.BitsPerComponent = 1;
  if (token != "ID") return done(false);

  // The expected size of the decoded data, in 64 bits and clamped to Limit.
  auto expectedSize = [&](bool withICC, int64_t limit) {
    const int64_t w = std::clamp<int64_t>(Img.Width, 0, limit), h = std::clamp<int64_t>(Img.Height, 0, limit);
    const int64_t bpc = std::clamp<int64_t>(Img.BitsPerComponent, 0, 32);
    int64_t s = std::min((w * bpc + 7) / 8, limit) * h;
    const std::string_view cs = std::string_view(Img.ColorSpace).substr(Img.ColorSpace.rfind('/', 0) == 0 ? 1 : 0);
    if (cs == "RGB" || cs == "DeviceRGB" || (withICC && cs == "ICCBased")) s *= 3;
    if (cs == "CMYK" || cs == "DeviceCMYK") s *= 4;
    return std::min(s, limit);
  };

  // 6. The end of the data.
  int64_t imageStart = pos, imageEnd = pos;
  bool found = false, searched = false;
  const std::string& filter = Img.Filter;

  if (filter == "/DCTDecode") {
    int64_t p = pos + 1;
    if (t.At(p) == 0xFF && t.At(p + 1) == 0xD8 && WalkJPEGMarkers(t, p)) {
      imageEnd = p - 1;
      pos = p;
      for (;;) {
        const std::string tok = NextInlineToken(t, pos);
        if (tok.empty()) return done(false);
        if (tok == "EI") break;
      }
      found = searched = true;
    }
  } else if (filter == "/ASCII85Decode" || (filter.size() > 2 &&
                                            std::string_view(filter).substr(2).rfind("/ASCII85Decode", 0) == 0)) {
    int64_t p = pos;
    // The data ends at "~>", or, when that marker is missing, at an "EI"
    // that stands alone (white space before it, an operator or the end
    // after it), so that the content after the image is not taken for data.
    auto standaloneEI = [&](int64_t at) {
      return at > pos + 1 && t.Has(at, "EI") && IsWhite(t.At(at - 1)) && IsEIDelimited(t, at + 2);
    };
    while (p <= L - 1 && !t.Has(p, "~>") && !standaloneEI(p)) ++p;
    if (standaloneEI(p)) {
      int64_t last = p - 1;
      while (last > pos && IsWhite(t.At(last))) --last;
      imageEnd = last;
      pos = p + 2;
    } else {
      imageEnd = p <= L - 1 ? p + 1 : imageStart;
      if (p < L - 4 && t.Has(p + 2, "EI")) {
        pos = p;
      } else {
        pos = p;
        for (;;) {
          const std::string tok = NextInlineToken(t, pos);
          if (tok.empty() || tok == "EI") break;
        }
      }
    }
    found = searched = true;
  } else if (filter.empty()) {
    int64_t p = pos + expectedSize(false, L + 1);
    if (p <= L) {
      do {
        imageEnd = p;
        ++p;
      } while (p <= L - 1 && !t.Has(p, "EI"));
      if (t.Has(p, "EI")) {
        pos = p;
        found = searched = true;
      }
    }
    if (!found) {
      pos = L + 1;  // the generic search from the end finds nothing
    }
  } else if (filter == "/FlateDecode" || filter == "[ /FlateDecode /RunLengthDecode ]") {
    const bool runLength = filter != "/FlateDecode";
    const int64_t expected = expectedSize(true, int64_t(kMaxTrialOutput));
    int64_t p = pos;
    bool candidate = false;
    TTrialInflater inflater;
    int64_t fedTo = imageStart;  // bytes through this position were fed
    int tries = 0;
    while (p <= L - 1) {
      // An "EI" that ends the text is a candidate too.
      while (p <= L - 1 && !(t.Has(p, "EI") && IsEIDelimited(t, p + 2))) ++p;
      if (p > L - 1) break;
      candidate = true;
      imageEnd = p;
      int64_t length;
      if (runLength) {
        if (++tries > kMaxRunLengthCandidates) break;
        const size_t cap = size_t(std::min<int64_t>(expected + 1024, 64 << 20));
        const std::string inflated = FlateDecode(t.Range(imageStart + 1, p + 2), nullptr, 2 * cap);
        length = int64_t(RunLengthDecode(inflated, nullptr, cap).size());
      } else {
        length = inflater.Feed(t.Range(fedTo + 1, p + 2), expected + 1024);
        fedTo = std::max(fedTo, p + 2);
      }
      if (expected - length < 4) break;
      ++p;
    }
    if (candidate) {
      if (p > L - 1) imageEnd = L - 2;
      pos = p;
      found = searched = true;
    } else {
      pos = L + 1;
    }
  }

  if (!searched && pos <= L) {
    // The generic search.
    imageStart = pos;
    while (pos < L - 1 && !(t.Has(pos, "EI") && IsEIDelimited(t, pos + 2))) ++pos;
    imageEnd = pos;
    found = pos <= L - 2 || t.Has(pos, "EI");
  }
  if (!found) return done(false);

  imageStart += 1;
  Img.ImageStart = int32_t(imageStart);
  Img.ImageEnd = int32_t(std::min<int64_t>(imageEnd, INT32_MAX));
  Img.ImageData = std::string(t.Range(imageStart, imageEnd));
  return done(true);
}

}  // namespace pdf
