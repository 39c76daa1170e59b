#include "pdf/core/objects/pdf_indirect_object.h"

#include <algorithm>

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/base/pdf_text_helpers.h"

namespace pdf {
namespace {

bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool IsPad(char c) { return c == 0 || c == 9 || c == 12 || c == 32; }

// Bytes of non-number characters the header reader passes over before it
// gives up; a real header lies a few bytes from its recorded offset.
constexpr size_t kMaxHeaderSkip = 4096;

// Header readers over Text from the 0-based index At. On an object's text a
// number never includes the last byte and a keyword needs white-space after it.
struct THeaderReader {
  std::string_view Text;
  size_t At;
  bool OnText;
  size_t NumberStart = 0;

  int32_t Number() {
    const size_t limit = std::min(Text.size(), At + kMaxHeaderSkip);
    while (At < limit && !IsNumberChar(Text[At])) ++At;
    if (At >= limit) return 0;
    const size_t start = At;
    NumberStart = At;
    while (At < Text.size() && IsNumberChar(Text[At])) ++At;
    // The run must end before the end of the data.
    if (At >= Text.size()) return 0;
    return StrToIntDefA(Text.substr(start, At - start), 0);
  }

  std::string Keyword() {
    while (At < Text.size() && IsWhite(Text[At])) ++At;
    std::string keyword;
    const std::string_view rest = Text.substr(At);
    if (rest.starts_with("obj(") || rest.starts_with("obj<<") || rest.starts_with("obj[") || rest.starts_with("obj/")) {
      At += 3;
      return "obj";
    }
    size_t end = At;
    while (end < Text.size() && !IsWhite(Text[end])) ++end;
    if (OnText && end >= Text.size()) {
      At = end;
      return std::string();
    }
    keyword.assign(Text.substr(At, end - At));
    At = end;
    while (At < Text.size() && IsWhite(Text[At])) ++At;
    return keyword;
  }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the "obj" at Obj ends an object header "N G obj" that stands on its
// own: white-space before the object number, between the numbers and before
// the keyword, and white-space or a delimiter (or the end) after it.
bool HeaderEndsAt(std::string_view Text, size_t Obj) {
  const size_t after = Obj + 3;
  if (after < Text.size() && !IsWhite(Text[after]) && std::string_view("<[(/%").find(Text[after]) == std::string_view::npos)
    return false;
  size_t i = Obj;
  auto skip = [&](bool (*Is)(char)) {
    const size_t from = i;
    while (i > 0 && Is(Text[i - 1])) --i;
    return i < from;
  };
  if (!skip(IsWhite) || !skip(IsDigit) || !skip(IsWhite) || !skip(IsDigit)) return false;
  return i == 0 || IsWhite(Text[i - 1]);
}

// Whether an object header lies in Text between From and To.
bool HeaderBetween(std::string_view Text, size_t From, size_t To) {
  for (size_t at = Text.find("obj", From); at != std::string_view::npos && at < To; at = Text.find("obj", at + 1))
    if (HeaderEndsAt(Text, at)) return true;
  return false;
}

// First position at or after From where "stream" or "endobj" begins; Which
// tells which one (0 none, 1 stream, 2 endobj).
size_t FindStreamOrEnd(std::string_view Text, size_t From, int& Which) {
  for (size_t i = From; i + 6 <= Text.size(); ++i) {
    if (Text[i] == 's' && Text.compare(i, 6, "stream") == 0) {
      Which = 1;
      return i;
    }
    if (Text[i] == 'e' && Text.compare(i, 6, "endobj") == 0) {
      Which = 2;
      return i;
    }
  }
  Which = 0;
  return std::string_view::npos;
}

}  // namespace

void TPDFIndObj::Setup(int32_t ObjNum, int32_t GenNum, int32_t Position, int32_t Length, bool Compact,
                       int32_t ObjStrNum, int32_t ObjStrIndex, int32_t DecodeMode) {
  FObjNum = ObjNum;
  FGenNum = GenNum;
  FPosition = Position;
  FLength = Length;
  FCompact = Compact;
  FObjStrNum = ObjStrNum;
  FObjStrIndex = ObjStrIndex;
  FDecodeMode = DecodeMode;
}

void TPDFIndObj::SetParsed(TPDFObject* Object) {
  FObj = Object;
  FDecoded = true;
  FDecrypted = true;
}

TPDFObject* TPDFIndObj::Obj() {
  if (!FDecoded) {
    if (!FParent->EnterLookup()) return nullptr;
    // Marked parsed before parsing, so a reference cycle back to this
    // object finds it parsed (and null) instead of recursing.
    FDecoded = true;
    try {
      Parse();
    } catch (...) {
      FObj = FParent->Structure()->NewNull();
    }
    FParent->LeaveLookup();
  }
  if (FObj && !FDecrypted) Decrypt();
  return FObj;
}

void TPDFIndObj::Decrypt() {
  if (!FObj || FDecrypted || !FParent->CanDecrypt()) return;
  FDecrypted = true;
  FParent->DecryptObject(FObj, FObjNum, FGenNum);
}

void TPDFIndObj::Parse() {
  FObj = nullptr;
  if (FCompact) {
    FDecrypted = true;  // the object stream was decrypted as a whole
    FObj = ParseFromText(Source());
  } else {
    FObj = ParseFromFile();
  }
  if (!FObj) FObj = FParent->Structure()->NewNull();
  FObj->Own(FObjNum, FGenNum);
}

TPDFObject* TPDFIndObj::ParseFromFile() {
  const std::string_view file = FParent->Source();
  int64_t headerAt = -1;  // where the header's first number begins
  auto tryHeader = [&](int64_t Index1) -> int64_t {  // 1-based start; returns the 0-based index after the header or -1
    THeaderReader reader{file, static_cast<size_t>(std::max<int64_t>(Index1, 1) - 1), false};
    const int32_t num = reader.Number();
    headerAt = static_cast<int64_t>(reader.NumberStart);
    const int32_t gen = reader.Number();
    const std::string keyword = reader.Keyword();
    if (num == FObjNum && gen == FGenNum && keyword == "obj") return static_cast<int64_t>(reader.At);
    return -1;
  };
  int64_t after = tryHeader(FPosition > 0 ? FPosition : 1);
  for (int64_t s = static_cast<int64_t>(FPosition) - 6; after < 0 && s <= static_cast<int64_t>(FPosition) + 5; ++s)
    after = tryHeader(std::max<int64_t>(s, 1));
  if (after < 0) {
    // Not where the cross-reference data says: where a scan of the file
    // finds this object's header.
    const int64_t scanned = FParent->ScannedLocation(FObjNum, FGenNum);
    if (scanned >= 0 && scanned <= INT32_MAX) after = tryHeader(scanned);
  }
  if (after < 0) {
    FDecodeError = true;
    return FParent->Structure()->NewNull();
  }
  // An object found away from its recorded offset marks the document repaired.
  if (headerAt != FPosition) FParent->SetRepaired();
  TPDFStructure* store = FParent->Structure();
  int consumed = 0;
  TPDFObject* value = store->DecodeWithLength(file, consumed, static_cast<int>(after + 1));
  FLength = consumed;
  if (auto* dict = PDFObjAs<TPDFDictionary>(value)) return DetectStream(dict, file, after, true);
  return value;
}

TPDFObject* TPDFIndObj::ParseFromText(const std::string& Text) {
  THeaderReader reader{Text, 0, true};
  const int32_t num = reader.Number();
  const int32_t gen = reader.Number();
  const std::string keyword = reader.Keyword();
  if (num != FObjNum || gen != FGenNum || keyword != "obj") return FParent->Structure()->NewNull();
  const std::string_view rest = std::string_view(Text).substr(reader.At);
  TPDFObject* value = FParent->Structure()->Decode(rest);
  if (auto* dict = PDFObjAs<TPDFDictionary>(value)) return DetectStream(dict, rest, 0, false);
  return value;
}

TPDFObject* TPDFIndObj::DetectStream(TPDFDictionary* Dict, std::string_view Text, int64_t Start, bool FromFile) {
  if (!FromFile && Text.find("stream") == std::string_view::npos) return Dict;
  // Where the dictionary ends, from a second parse in a scratch store.
  TPDFStructure scratch;
  int consumed = 0;
  auto* again = PDFObjAs<TPDFDictionary>(scratch.DecodeWithLength(Text, consumed, static_cast<int>(Start + 1)));
  if (!again) return Dict;
  const size_t p = static_cast<size_t>(Start + consumed);
  if (p > Text.size() || Text.size() - p < 13) return Dict;
  int which = 0;
  const size_t keyword = FindStreamOrEnd(Text, p, which);
  if (which != 1) return Dict;
  size_t data = keyword + 6;
  while (data < Text.size() && IsPad(Text[data])) ++data;
  if (data + 1 < Text.size() && Text[data] == '\r' && Text[data + 1] == '\n') data += 2;
  else if (data < Text.size() && (Text[data] == '\r' || Text[data] == '\n')) data += 1;
  else return Dict;

  // The length from /Length, or up to "endstream" when it cannot be had.
  int64_t length = -1;
  bool haveLength = false;
  TPDFObject* lengthValue = again->FindValueByKeyName("Length", false);
  if (auto* ref = PDFObjAs<TPDFIndRef>(lengthValue)) lengthValue = FParent->LookupObject(ref->ObjNum, ref->GenNum);
  if (lengthValue && !PDFObjAs<TPDFNull>(lengthValue)) {
    auto* number = PDFObjAs<TPDFNumeric>(lengthValue);
    if (!number) return Dict;
    haveLength = TryRoundToInt64(number->AsDouble(), length);
  }
  if (!haveLength) {
    const size_t end = Text.find("endstream", data + 1);
    length = static_cast<int64_t>((end == std::string_view::npos ? Text.size() : end) - data);
  }

  bool fits = false;
  if (length >= 0 && static_cast<uint64_t>(length) <= Text.size() - data) {
    size_t q = data + static_cast<size_t>(length);
    if (q < Text.size() && Text[q] == '\n') ++q;
    if (q < Text.size() && Text[q] == '\r') ++q;
    if (q < Text.size() && Text[q] == '\n') ++q;
    for (int n = 0; n < 50 && q < Text.size() && IsPad(Text[q]); ++n) ++q;
    fits = Text.compare(q, 9, "endstream") == 0;
  }
  if (!fits) {
    // Cut the data before its "endstream" and the line end before it. An
    // "endobj" in the data (in a string of a content stream, say) does not
    // end the search: only a next object's header before "endstream" shows
    // that this stream has none, and then the object is its dictionary.
    size_t end = Text.find("endstream", data);
    if (end == std::string_view::npos || HeaderBetween(Text, data, end)) return Dict;
    while (end > data && IsPad(Text[end - 1])) --end;
    if (end > data && Text[end - 1] == '\n') --end;
    if (end > data && Text[end - 1] == '\r') --end;
    if (end > data && Text[end - 1] == '\n') --end;
    length = static_cast<int64_t>(end - data);
  }

  TPDFStructure* store = FParent->Structure();
  TPDFStream* stream = store->NewStream(std::string(Text.substr(data, static_cast<size_t>(length))), false);
  TPDFDictionary* target = stream->Dictionary();
  for (int32_t i = 0; i < Dict->Count(); ++i) {
    const TPDFEntry entry = Dict->GetEntry(i);
    if (entry.Key) target->SetEntry(entry);
  }
  target->Add("Length", store->NewNumeric(static_cast<double>(length)));
  target->SetChanged(false);
  stream->SetChanged(false);
  return stream;
}

std::string TPDFIndObj::Source() {
  if (!FCompact) {
    if (FPosition <= 0) return std::string();
    return CopyA(FParent->Source(), static_cast<int64_t>(FPosition) + 1, FLength);
  }
  // The text is made in one piece (one allocation): a page may read tens
  // of thousands of objects from object streams.
  std::string text = IntToStrA(FObjNum) + " " + IntToStrA(FGenNum) + " obj\r";
  const auto fallback = [&text] { return text + "null\rendobj"; };
  auto* stream = PDFObjAs<TPDFStream>(FParent->LookupObject(FObjStrNum, 0));
  if (!stream || stream->Dictionary()->DictType() != "ObjStm") return fallback();
  TPDFObjectStream* decoded = FParent->DecodedObjectStream(stream, FObjStrNum);
  if (!decoded || !decoded->IndexParsed) return fallback();
  const int64_t n = decoded->N;
  int64_t index = FObjStrIndex;
  const std::vector<TPDFObjectStream::TIndexItem>& items = decoded->Index;
  if (decoded->First <= 0 || n <= 0 || static_cast<int64_t>(items.size()) < 2 * n) return fallback();
  auto names = [&](int64_t i) {
    return i >= 0 && i < n && items[static_cast<size_t>(2 * i)].IsNumber &&
           items[static_cast<size_t>(2 * i)].Value == static_cast<double>(FObjNum);
  };
  if (!names(index)) {
    // The entry's index is wrong (wrapped at 16 bits by some writers): the
    // stream's own list of numbers says where the object is.
    if (!decoded->IndexOfBuilt) {
      decoded->IndexOfBuilt = true;
      for (int64_t i = 0; i < n; ++i)
        if (const auto& number = items[static_cast<size_t>(2 * i)]; number.IsNumber)
          decoded->IndexOf.emplace(TPDFNumeric::IntegerOf(number.Value), static_cast<int32_t>(i));
    }
    const auto found = decoded->IndexOf.find(FObjNum);
    if (found == decoded->IndexOf.end()) return fallback();
    index = found->second;
  }
  const auto& startItem = items[static_cast<size_t>(2 * index + 1)];
  if (!startItem.IsNumber) return fallback();
  const int64_t start = TPDFNumeric::IntegerOf(startItem.Value);
  int64_t end = static_cast<int64_t>(decoded->DecodedStream.size());
  if (index < n - 1) {
    if (const auto& next = items[static_cast<size_t>(2 * index + 3)]; next.IsNumber)
      end = TPDFNumeric::IntegerOf(next.Value);
  }
  // The bytes from offset First + start, end - start of them, as far as
  // the data goes.
  const std::string_view data = decoded->DecodedStream;
  const int64_t size = static_cast<int64_t>(data.size());
  const int64_t from = std::max<int64_t>(int64_t{decoded->First} + start, 0);
  const int64_t count = end - start;
  if (count > 0 && from < size) {
    const std::string_view bytes =
        data.substr(static_cast<size_t>(from), static_cast<size_t>(std::min(count, size - from)));
    text.reserve(text.size() + bytes.size());
    text += bytes;
  }
  return text;
}

}  // namespace pdf
