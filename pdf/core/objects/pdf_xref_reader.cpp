#include "pdf/core/objects/pdf_xref_reader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_stream_decode.h"
#include "pdf/core/base/pdf_text_helpers.h"

namespace pdf {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Big-endian unsigned field of Width bytes at Pos of Data; 0 for widths of 0
// or above 8. Widths of 5 to 8 bytes are read as 64 bits.
int64_t ReadField(std::string_view Data, size_t Pos, int64_t Width) {
  if (Width <= 0 || Width > 8) return 0;
  uint64_t value = 0;
  for (int64_t i = 0; i < Width; ++i) value = (value << 8) | static_cast<unsigned char>(Data[Pos + i]);
  return static_cast<int64_t>(value);
}

// A number from the dictionary entry Key (not resolved), or nullptr.
TPDFNumeric* NumberEntry(TPDFDictionary* Dict, std::string_view Key) {
  return PDFObjAs<TPDFNumeric>(Dict->FindValueByKeyName(Key, false));
}

int64_t NumberAsInt64(TPDFObject* Obj) {
  auto* number = PDFObjAs<TPDFNumeric>(Obj);
  if (!number) return 0;
  int64_t value = 0;
  return TryRoundToInt64(number->AsDouble(), value) ? value : 0;
}

}  // namespace

TPDFXRefReader::TPDFXRefReader(std::string_view Source, TPDFStructure* Store)
    : FSource(Source), FOwnStore(Store ? nullptr : std::make_unique<TPDFStructure>()),
      FStore(Store ? Store : FOwnStore.get()) {}

TPDFXRefReader::~TPDFXRefReader() = default;

std::string_view TPDFXRefReader::ReadAt(int64_t Pos, int64_t Count) const {
  int64_t p = Pos + FOffset;
  if (p < 0) p = 0;
  const int64_t size = static_cast<int64_t>(FSource.size());
  if (p >= size) return {};
  Count = std::min(Count, size - p);
  if (Count < 1) return {};
  return FSource.substr(static_cast<size_t>(p), static_cast<size_t>(Count));
}

int64_t TPDFXRefReader::FindXRefPos() const {
  const std::string_view bytes = FSource;
  const size_t size = bytes.size();
  size_t end;  // offset of the end marker
  const std::string_view tail = bytes.substr(size > 10 ? size - 10 : 0);
  const size_t inTail = tail.find("%%E");
  if (inTail != std::string_view::npos && tail.substr(inTail).substr(0, 5) != "%%EOF") {
    // A cut end marker: the last "%%E" serves.
    end = bytes.rfind("%%E");
  } else {
    end = bytes.rfind("%%EOF");
    if (end == std::string_view::npos) return 0;
  }
  const size_t start = bytes.substr(0, end).rfind("startxref");
  if (start == std::string_view::npos) return 0;
  const std::string_view text = bytes.substr(start + 9, end - start - 9);
  // Lines at CR, LF and NUL; the last line's number counts (0 when it is a
  // comment or no number).
  std::string last;
  size_t lineStart = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n' || text[i] == '\0') {
      if (i > lineStart) last.assign(text.substr(lineStart, i - lineStart));
      lineStart = i + 1;
    }
  }
  std::string line = TrimA(last);
  const size_t comment = line.find('%');
  if (comment != std::string::npos) line = TrimA(line.substr(0, comment));
  return StrToInt64DefA(line, 0);
}

bool TPDFXRefReader::ReadXRef(int64_t Start) {
  if (OnXRefRead) OnXRefRead(Start);
  // A section met before ends this branch with its result (its entries are
  // reported already); a chain longer than any real file has fails.
  if (const auto seen = FVisited.find(Start); seen != FVisited.end()) return seen->second;
  if (++FSectionsRead > kMaxSections) return false;
  FVisited.emplace(Start, true);
  const bool ok = ReadSection(Start);
  FVisited[Start] = ok;
  return ok;
}

bool TPDFXRefReader::ReadSection(int64_t Start) {

  const int64_t off = Start < 10 ? -Start : -10;
  int64_t windowPos = Start + off;
  std::string_view window = ReadAt(windowPos, 40);
  auto search = [&](size_t& txref, size_t& xref, size_t& obj) {
    txref = window.find("txref");
    xref = window.find("xref");
    obj = window.find(" obj");
  };
  size_t txref, xref, obj;
  search(txref, xref, obj);
  const size_t npos = std::string_view::npos;
  for (int k = 1; txref == npos && xref == npos && obj == npos && k <= 10; ++k) {
    // Filler retry: skip the filler bytes at Start (NUL and white-space;
    // writers pad with blanks as well as line feeds).
    std::string_view filler = ReadAt(Start, 2048 * static_cast<int64_t>(k));
    int64_t s = 0;
    auto isFiller = [](char c) { return c == '\0' || c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '\f'; };
    while (s + 1 < static_cast<int64_t>(filler.size()) && isFiller(filler[s])) ++s;
    windowPos = Start + off + s + 1;
    window = ReadAt(windowPos, 40);
    search(txref, xref, obj);
  }
  if (txref != npos && xref != npos && xref == txref + 1) xref = npos;  // the "xref" of "startxref"

  bool ok = false;
  if (xref == npos && obj != npos) {
    ok = ReadStream(windowPos + static_cast<int64_t>(obj) + 4);
  } else if (xref != npos && (obj == npos || obj > xref)) {
    ok = ReadTable(windowPos + static_cast<int64_t>(xref) + 4);
  }
  if (!ok && OnXRefRead) OnXRefRead(windowPos == Start + off ? -Start : -windowPos);
  return ok;
}

void TPDFXRefReader::ReportItem(int32_t O, int64_t N, int32_t G, char T) {
  if (OnXRefItem) OnXRefItem(O, N, G, T);
}

bool TPDFXRefReader::ReadTable(int64_t Pos) {
  const int64_t size = static_cast<int64_t>(FSource.size());
  for (;;) {
    // Subsection header "first count".
    const std::string_view head = ReadAt(Pos, 30);
    if (head.substr(0, 3).find('%') != std::string_view::npos || head.find("trailer") != std::string_view::npos) break;
    size_t j = 0;
    while (j < head.size() && !IsDigit(head[j])) ++j;
    size_t runStart = j;
    while (j < head.size() && IsDigit(head[j])) ++j;
    const std::string firstText(head.substr(runStart, j - runStart));
    ++j;
    while (j < head.size() && !IsDigit(head[j])) ++j;
    if (j >= head.size()) break;
    runStart = j;
    while (j < head.size() && IsDigit(head[j])) ++j;
    const std::string countText(head.substr(runStart, j - runStart));
    ++j;
    while (j < head.size() && !IsDigit(head[j])) ++j;
    Pos += static_cast<int64_t>(std::min(j, head.size()));
    int64_t first = StrToInt64DefA(firstText, -1);
    int64_t count = StrToInt64DefA(countText, 0);
    if (first < 0 || first > std::numeric_limits<int32_t>::max() || count <= 0) break;

    // The entries; 64-bit sizes, and no entry past the data.
    const int64_t want = count > size / 20 + 1 ? size : count * 20;
    const std::string_view entries = ReadAt(Pos, want);
    std::string data(entries);
    data += "trailer";
    const int64_t dataSize = static_cast<int64_t>(entries.size());
    auto field = [&](int64_t i, int64_t n) { return CopyA(data, i, n); };
    if (StrToInt64DefA(field(1, 10), 0) == 0 && StrToIntDefA(field(12, 5), 0) == 65535 && first == 1) first = 0;
    int64_t i = 1;
    try {
      for (int64_t number = first; number < first + count; ++number) {
        if (i > dataSize || number > std::numeric_limits<int32_t>::max()) break;
        const int64_t offset = StrToInt64DefA(field(i, 10), 0);
        const int32_t gen = StrToIntDefA(field(i + 11, 5), 0);
        const char type = i + 17 <= static_cast<int64_t>(data.size()) ? data[i + 16] : '\0';
        ReportItem(static_cast<int32_t>(number), offset, gen, type);
        i += 18;
        while (i <= static_cast<int64_t>(data.size()) && (data[i - 1] == ' ' || data[i - 1] == '\n' || data[i - 1] == '\r')) ++i;
      }
    } catch (...) {
      return false;
    }
    Pos += i - 1;
  }
  const size_t at = FSource.find("trailer", static_cast<size_t>(std::clamp<int64_t>(Pos + FOffset, 0, size)));
  Pos = at == std::string_view::npos ? size - FOffset : static_cast<int64_t>(at) - FOffset;
  return ReadTableTrailer(Pos);
}

bool TPDFXRefReader::ReadTableTrailer(int64_t Pos) {
  for (int k = 1; k <= 5; ++k) {
    const std::string_view block = ReadAt(Pos, 2048 * static_cast<int64_t>(k));
    const size_t t = block.find("trailer");
    if (t == std::string_view::npos) continue;
    const std::string_view rest = block.substr(t + 7);
    if (rest.find("<<") == std::string_view::npos || rest.find(">>") == std::string_view::npos) continue;
    auto* dict = PDFObjAs<TPDFDictionary>(FStore->Decode(rest));
    if (!dict) continue;
    auto* xrefStm = NumberEntry(dict, "XRefStm");
    const int64_t xrefStmPos = NumberAsInt64(xrefStm);
    auto* prev = NumberEntry(dict, "Prev");
    const int64_t prevPos = NumberAsInt64(prev);
    if (OnXRefTrailer) OnXRefTrailer(dict);
    if (xrefStm) {
      FHybrid = true;
      ReadXRef(xrefStmPos);
    }
    if (!prev) return true;
    if (prevPos == FLastStartPos) continue;
    FLastStartPos = prevPos;
    if (prevPos <= 0 || ReadXRef(prevPos)) return true;
  }
  return false;
}

bool TPDFXRefReader::ReadStream(int64_t Pos) {
  FHasXRefStream = true;
  const int64_t size = static_cast<int64_t>(FSource.size());
  // The dictionary head: up to the first "stream" after "<<" (and after the
  // /Index array), with room to spare; never the whole rest of a large file.
  std::string_view rest = ReadAt(Pos, size);
  // Without "stream" the head is looked for in the next 4 MiB at most.
  size_t headEnd = std::min<size_t>(rest.size(), size_t{4} << 20);
  const size_t open = rest.find("<<");
  if (open != std::string_view::npos) {
    size_t from = open;
    const size_t index = rest.find("/Index", open);
    if (index != std::string_view::npos) {
      const size_t close = rest.find(']', index);
      if (close != std::string_view::npos) from = close;
    }
    const size_t stream = rest.find("stream", from);
    if (stream != std::string_view::npos) headEnd = std::min(rest.size(), stream + 6 + 20480);
  }
  std::string window(rest.substr(0, headEnd));

  int dictLength = 0;
  auto* dict = PDFObjAs<TPDFDictionary>(FStore->DecodeWithLength(window, dictLength, 1));
  if (!dict) return false;
  auto* type = PDFObjAs<TPDFName>(dict->FindValueByKeyName("Type", false));
  if (!type || type->Name() != "XRef") return false;

  // The stream's own object number from the header before Pos.
  int32_t ownNumber = 0;
  {
    std::string head(ReadAt(Pos - 20, 21));
    auto dropUntil = [&](std::string_view suffix) {
      while (!head.empty() && !EndsWithA(head, suffix)) head.pop_back();
    };
    dropUntil("obj");
    dropUntil("0");
    dropUntil(" ");
    while (!head.empty() && (head.back() == ' ' || head.back() == '\t' || head.back() == '\r' || head.back() == '\n')) head.pop_back();
    size_t d = head.size();
    while (d > 1 && IsDigit(head[d - 1])) --d;
    ownNumber = StrToIntDefA(head.substr(d), 0);
  }

  auto* sizeEntry = NumberEntry(dict, "Size");
  if (!sizeEntry) return false;
  std::vector<std::pair<int64_t, int64_t>> sections;
  if (auto* index = PDFObjAs<TPDFArray>(dict->FindValueByKeyName("Index", false))) {
    for (int32_t i = 0; i + 1 < index->Count(); i += 2)
      sections.emplace_back(NumberAsInt64(index->GetItem(i)), NumberAsInt64(index->GetItem(i + 1)));
  } else {
    sections.emplace_back(0, NumberAsInt64(sizeEntry));
  }
  const int64_t prev = NumberAsInt64(dict->FindValueByKeyName("Prev", false));

  auto* widths = PDFObjAs<TPDFArray>(dict->FindValueByKeyName("W", false));
  if (widths && widths->Count() >= 3) {
    const int64_t w0 = NumberAsInt64(widths->GetItem(0));
    const int64_t w1 = NumberAsInt64(widths->GetItem(1));
    const int64_t w2 = NumberAsInt64(widths->GetItem(2));
    auto used = [](int64_t w) { return w > 0 && w <= 8 ? w : 0; };
    const int64_t entrySize = used(w0) + used(w1) + used(w2);

    // The data: after the "stream" that follows the dictionary.
    std::string blanked = window;
    std::fill_n(blanked.begin(), std::min<size_t>(blanked.size(), static_cast<size_t>(std::max(dictLength, 0))), ' ');
    size_t streamAt = blanked.find("stream");
    if (streamAt != std::string::npos) {
      const size_t lastClose = blanked.substr(0, streamAt).rfind(">>");
      if (lastClose != std::string::npos) std::fill_n(blanked.begin(), lastClose + 2, ' ');
      streamAt = blanked.find("stream");
    }
    std::string data;
    bool haveData = false;
    int64_t dataPos = 0;
    if (streamAt != std::string::npos) {
      size_t d = streamAt + 6;
      while (d < blanked.size() && (blanked[d] == '\0' || blanked[d] == '\t' || blanked[d] == '\f' || blanked[d] == ' ')) ++d;
      bool eol = false;
      if (d + 1 < blanked.size() && blanked[d] == '\r' && blanked[d + 1] == '\n') {
        d += 2;
        eol = true;
      } else if (d < blanked.size() && (blanked[d] == '\r' || blanked[d] == '\n')) {
        d += 1;
        eol = true;
      }
      if (eol) {
        dataPos = Pos + static_cast<int64_t>(d);
        if (auto* length = NumberEntry(dict, "Length")) {
          data.assign(ReadAt(dataPos, NumberAsInt64(length)));
          haveData = !data.empty();
        } else {
          std::string_view tail = ReadAt(dataPos, size);
          const size_t endStream = tail.find("endstream");
          data.assign(tail.substr(0, endStream));
          haveData = true;
        }
      }
    }
    if (haveData) {
      // References in /Filter and /DecodeParms resolve to nothing: the
      // objects are not known before the cross-reference data is read.
      const std::string decoded =
          PDFDecodeStreamData(dict, data, [](TPDFIndRef*) -> TPDFObject* { return nullptr; });
      const int64_t decodedSize = static_cast<int64_t>(decoded.size());
      int64_t at = 0;
      // Entries stop where the decoded data ends; width 0 entries carry no
      // data, so none are reported for them.
      for (const auto& [first, count] : sections) {
        if (entrySize == 0) break;
        for (int64_t n = 0; n < count; ++n) {
          const int64_t number = first + n;
          if (at + entrySize > decodedSize || number < 0 || number > std::numeric_limits<int32_t>::max()) break;
          const int64_t type = w0 > 0 && w0 <= 8 ? ReadField(decoded, static_cast<size_t>(at), w0) : 1;
          at += used(w0);
          const int64_t f2 = ReadField(decoded, static_cast<size_t>(at), w1);
          at += used(w1);
          const int64_t f3 = ReadField(decoded, static_cast<size_t>(at), w2);
          at += used(w2);
          const int32_t o = static_cast<int32_t>(number);
          switch (type) {
            case 0:
              ReportItem(o, f2, static_cast<int32_t>(f3), 'f');
              break;
            case 1: {
              int64_t offset = f2;
              if (ownNumber > 0 && o == ownNumber && offset == ownNumber) {
                const std::string text = IntToStrA(static_cast<int64_t>(ownNumber));
                if (ReadAt(offset, static_cast<int64_t>(text.size())) != text) offset = dataPos;
              }
              ReportItem(o, offset, w2 == 0 ? 0 : static_cast<int32_t>(f3), 'n');
              break;
            }
            case 2:
              ReportItem(o, f2, static_cast<int32_t>(f3), 'c');
              break;
            default:
              ReportItem(o, 0, 0, ' ');
          }
        }
      }
    }
  }
  if (OnXRefTrailer) OnXRefTrailer(dict);
  if (prev >= 1) return ReadXRef(prev);
  return true;
}

}  // namespace pdf
