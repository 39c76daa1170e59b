#include "pdf/fonts/type1_decoder.h"

#include <algorithm>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/fonts/cff_program.h"
#include "pdf/fonts/charstring_outline.h"
#include "pdf/fonts/charstring_type1.h"
#include "pdf/fonts/charstring_type2.h"
#include "pdf/fonts/postscript_tokenizer.h"
#include "pdf/fonts/type1_crypt.h"

namespace pdf {

namespace {

// Subr numbers beyond this are not stored.
constexpr int32_t kMaxSubrNumber = 65535;
// Bytes the two glyph caches may hold before they are emptied.
constexpr size_t kMaxCacheBytes = size_t{64} << 20;

// Reads the whole remaining stream: in one read where its size is known,
// as one copy from a memory stream.
std::string ReadRest(TStream& Stream) {
  std::string data;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
    const std::string_view bytes = memory->Bytes();
    const int64_t position = memory->GetPosition();
    if (position >= 0 && static_cast<uint64_t>(position) < bytes.size()) {
      data.assign(bytes.substr(static_cast<size_t>(position)));
      memory->SetPosition(static_cast<int64_t>(bytes.size()));
    }
    return data;
  }
  const int64_t position = Stream.GetPosition();
  const int64_t size = Stream.GetSize();
  if (position >= 0 && size > position) {
    data.resize(static_cast<size_t>(size - position));
    const int64_t got = Stream.Read(data.data(), size - position);
    data.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  }
  char buffer[65536];
  for (;;) {
    const int64_t got = Stream.Read(buffer, sizeof buffer);
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  return data;
}

bool IsNumberToken(const std::string& Token) {
  return !Token.empty() && (Token[0] == '-' || Token[0] == '.' || (Token[0] >= '0' && Token[0] <= '9'));
}

}  // namespace

TPDFType1Decoder::TPDFType1Decoder() {
  FFontDict = FStructure.NewDictionary();
}

TPDFType1Decoder::~TPDFType1Decoder() = default;

TPDFObject* TPDFType1Decoder::Resolve(TPDFObject* Obj) const { return FHooks.Resolve(Obj); }

void TPDFType1Decoder::ResetGlyphs() {
  FFont = TCharstringFont();
  FCFF = {};
  FLocalSubrs = TCFFLocalSubrs();
  FNameStore.clear();
  FGlyphs.clear();
  FCharStack = &FScratch;
  FCacheBytes = 0;
}

// --- Type 1 programs ----------------------------------------------------------

bool TPDFType1Decoder::LoadPFBFromFile(const std::u16string& FileName) {
  try {
    auto stream = CreateWideFileStream(FileName, TZerpaPDFWideFileStream::fmOpenRead);
    return LoadPFBFromStream(*stream);
  } catch (...) {
    return false;
  }
}

bool TPDFType1Decoder::LoadPFBFromString(std::string_view Source) {
  if (Source.empty()) return false;
  return SplitPFB(Source);
}

bool TPDFType1Decoder::LoadPFBFromStream(TStream& Stream) { return SplitPFB(ReadRest(Stream)); }

bool TPDFType1Decoder::SplitPFB(std::string_view data) {
  std::string* parts[3] = {&FClearTextPortion, &FEncryptedPortion, &FFixedContentPortion};
  for (std::string* part : parts) part->clear();
  int part = -1;
  int lastType = 0;
  size_t pos = 0;
  for (;;) {
    if (data.size() - pos < 2 || static_cast<uint8_t>(data[pos]) != 128) return false;
    const int type = static_cast<uint8_t>(data[pos + 1]);
    pos += 2;
    if (type == 3) return true;
    if (data.size() - pos < 4) return false;
    uint32_t length = 0;
    for (int k = 3; k >= 0; --k) length = (length << 8) | static_cast<uint8_t>(data[pos + static_cast<size_t>(k)]);
    pos += 4;
    const size_t take = std::min<size_t>(length, data.size() - pos);
    if (part < 0 || type != lastType) ++part;
    lastType = type;
    if (part < 3) parts[part]->append(data.substr(pos, take));
    pos += take;
    if (take < length) return false;
  }
}

bool TPDFType1Decoder::LoadPFBFromPDFStream(TPDFStream* Stream) {
  if (Stream == nullptr || Stream->Dictionary() == nullptr) return false;
  const auto length = [&](std::string_view Key) -> int64_t {
    const auto* number = PDFObjAs<TPDFNumeric>(Resolve(Stream->Dictionary()->FindValueByKeyName(Key)));
    if (number == nullptr) return 0;
    const double value = number->AsDouble();
    return value > 0 ? (value < 1e15 ? static_cast<int64_t>(value) : int64_t{1} << 50) : 0;
  };
  const int64_t length1 = length("Length1");
  const int64_t length2 = length("Length2");
  const int64_t length3 = length("Length3");
  if (length1 <= 0 || length2 <= 0) return LoadPFBFromParts({}, length1, length2, length3);
  return LoadPFBFromParts(Stream->GetDecodedStreamWithLookup(FHooks.OnFindObject), length1, length2, length3);
}

bool TPDFType1Decoder::LoadPFBFromParts(std::string_view data, int64_t Length1, int64_t Length2, int64_t Length3) {
  FClearTextPortion.clear();
  FEncryptedPortion.clear();
  FFixedContentPortion.clear();
  if (Length1 <= 0 || Length2 <= 0) return false;
  const int64_t length1 = Length1, length2 = Length2, length3 = std::max<int64_t>(Length3, 0);
  size_t pos = 0;
  bool complete = true;
  for (const auto& [part, want] : {std::pair{&FClearTextPortion, length1}, std::pair{&FEncryptedPortion, length2},
                                   std::pair{&FFixedContentPortion, length3}}) {
    const size_t take = std::min<size_t>(static_cast<size_t>(want), data.size() - pos);
    part->assign(data.substr(pos, take));
    pos += take;
    complete = complete && take == static_cast<size_t>(want);
  }
  return complete;
}

bool TPDFType1Decoder::LoadType1Program(std::string_view Program) {
  if (Program.empty()) return false;
  if (static_cast<uint8_t>(Program[0]) == 128) return SplitPFB(Program);
  // A plain program: the clear text runs through "eexec" and the white
  // space after it; the trailer is the run of zeros (and line ends) before
  // "cleartomark".
  size_t clear = Program.find("eexec");
  if (clear == std::string_view::npos) return false;
  clear += 5;
  while (clear < Program.size() && (Program[clear] == '\r' || Program[clear] == '\n' || Program[clear] == ' ' ||
                                    Program[clear] == '\t'))
    ++clear;
  size_t trailer = Program.rfind("cleartomark");
  if (trailer == std::string_view::npos || trailer < clear) trailer = Program.size();
  size_t zeros = trailer;
  while (zeros > clear && (Program[zeros - 1] == '0' || Program[zeros - 1] == '\r' || Program[zeros - 1] == '\n' ||
                           Program[zeros - 1] == ' ' || Program[zeros - 1] == '\t'))
    --zeros;
  // Only a run of zeros long enough to be the trailer counts; the last
  // bytes of the encrypted part may be zeros themselves.
  if (trailer - zeros < 64) zeros = trailer;
  FClearTextPortion.assign(Program.substr(0, clear));
  FEncryptedPortion.assign(Program.substr(clear, zeros - clear));
  FFixedContentPortion.assign(Program.substr(zeros));
  return true;
}

bool TPDFType1Decoder::SetFontMatrix(const TPDFArray* Matrix) {
  if (Matrix == nullptr || Matrix->Count() < 6 || !Matrix->AllItemsNumeric()) return false;
  double m[6];
  for (int k = 0; k < 6; ++k) m[k] = PDFObjAs<TPDFNumeric>(Matrix->GetItem(k))->AsDouble() * 1000;
  FFontMatrix = {m[0], m[1], m[2], m[3], m[4], m[5]};
  return true;
}

bool TPDFType1Decoder::DecodeFontDict() {
  GetEncodingGlyphNames(TPDFEncodingVector::peStandard, FEncoding);
  const TPSTokenCollection collection = CollectPostScriptTokens(FClearTextPortion);
  std::vector<std::string> tokens;
  tokens.reserve(collection.Tokens.size());
  for (const TPSToken& token : collection.Tokens) tokens.push_back(token.Form());

  const size_t n = tokens.size();
  const auto at = [&](size_t i) -> const std::string& {
    static const std::string empty;
    return i < n ? tokens[i] : empty;
  };
  for (size_t i = 0; i < n; ++i) {
    std::string& t = tokens[i];
    if (t == "/ps:FontDirectory") {
      size_t j = i;
      while (j < n && tokens[j] != "/ps:dict") tokens[j++].clear();
    } else if (t == "/ps:readonly" || t == "/ps:def" || t == "/ps:currentdict" || t == "/ps:currentfile" ||
               t == "/ps:dup" || t == "/ps:put") {
      t.clear();
    } else if (t == "/ps:end") {
      t = ">>";
    } else if (t == "{") {
      t = "[";
    } else if (t == "}") {
      t = "]";
    } else if (t == "/ps:dict") {
      t.clear();
      if (i > 0) tokens[i - 1].clear();
      for (size_t j = i + 1; j < n; ++j) {
        if (tokens[j] == "/ps:begin") {
          tokens[j] = "<<";
          break;
        }
      }
    } else if (t == "/Encoding") {
      if (at(i + 1) == "/ps:StandardEncoding") {
        tokens[i + 1] = "/StandardEncoding";
      } else if (IsNumberToken(at(i + 1)) && at(i + 2) == "/ps:array") {
        tokens[i + 1] = "[";
        size_t j = i + 2;
        while (j < n && tokens[j] != "/ps:dup") tokens[j++].clear();
        for (; j < n; ++j) {
          if (tokens[j] == "/ps:def" || tokens[j] == "/ps:readonly") {
            tokens[j] = "]";
            break;
          }
        }
      }
    }
  }
  std::string text;
  for (const std::string& t : tokens) {
    if (t.empty()) continue;
    text += t;
    text += ' ';
  }
  auto* dict = PDFObjAs<TPDFDictionary>(FStructure.Decode(text));
  if (dict == nullptr) return false;
  FFontDict = dict;
  FFontBBox = PDFObjAs<TPDFArray>(dict->FindValueByKeyName("FontBBox"));
  if (const auto* encoding = PDFObjAs<TPDFArray>(dict->FindValueByKeyName("Encoding"))) {
    int64_t code = -1;
    for (int k = 0; k < encoding->Count(); ++k) {
      TPDFObject* item = encoding->GetItem(k);
      if (const auto* number = PDFObjAs<TPDFNumeric>(item)) {
        const double value = number->AsDouble();
        code = value >= 0 && value <= 255 ? static_cast<int64_t>(value) : -1;
      } else if (const auto* name = PDFObjAs<TPDFName>(item)) {
        if (code >= 0 && code <= 255) FEncoding[static_cast<size_t>(code)] = name->Name();
      }
    }
  }
  if (auto* matrix = PDFObjAs<TPDFArray>(dict->FindValueByKeyName("FontMatrix"))) {
    if (SetFontMatrix(matrix)) FFontMatrixArray = matrix;
  }
  return true;
}

std::string TPDFType1Decoder::DecryptedEncryptionPortion() const {
  std::string_view portion = FEncryptedPortion;
  const size_t at = portion.find("eexec");
  if (at != std::string_view::npos) portion = at + 6 < portion.size() ? portion.substr(at + 6) : std::string_view();
  const size_t skip = FFont.LenIV < 0 ? 0 : static_cast<uint16_t>(FFont.LenIV);
  if (IsType1HexPortion(portion)) return Type1Decrypt(Type1HexToBinary(portion), kType1EexecKey, skip);
  return Type1Decrypt(portion, kType1EexecKey, skip);
}

bool TPDFType1Decoder::DecodeEncryptedPortion() {
  ResetGlyphs();
  FIsCIDFont = false;
  FProgram = Type1DecryptEexec(FEncryptedPortion);
  const TPSTokenCollection collection = CollectPostScriptTokens(FProgram);
  FRD = collection.ReadStringName;
  FND = collection.DefineName;
  FNP = collection.PutName;
  const std::vector<TPSToken>& tokens = collection.Tokens;

  std::vector<std::string_view> subrs;
  for (const TPSSubr& subr : collection.Subrs) {
    if (subr.Number < 0 || subr.Number > kMaxSubrNumber) continue;
    const size_t number = static_cast<size_t>(subr.Number);
    if (subrs.size() <= number) subrs.resize(number + 1);
    if (subrs[number].empty()) subrs[number] = subr.Bytes;
  }
  FFont.Subrs = TCharstringList(std::move(subrs));

  FFont.CharStringType = 1;
  FFont.LenIV = 4;
  FFont.Names.reserve(tokens.size() / 4);
  FFont.CharStrings.reserve(tokens.size() / 4);
  size_t charStrings = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].Is("/lenIV") && i + 1 < tokens.size()) {
      if (tokens[i + 1].Kind == TPSTokenKind::tkNumber) {
        const double value = FastStrToFloat(tokens[i + 1].Text());
        FFont.LenIV = value >= -1 && value <= 65535 ? static_cast<int>(value) : 4;
      }
    }
    if (charStrings == 0 && tokens[i].Is("/CharStrings")) charStrings = i;
  }
  if (charStrings == 0) return false;

  const auto isReadString = [&](size_t i) { return i < tokens.size() && IsPSReadStringToken(tokens[i], FRD); };
  int64_t expected = -1;
  const size_t countAt = charStrings + 1;
  if (countAt < tokens.size() && tokens[countAt].Kind == TPSTokenKind::tkNumber) {
    expected = static_cast<int64_t>(FastStrToFloat(tokens[countAt].Text()));
  }
  for (size_t j = countAt; j < tokens.size(); ++j) {
    if (isReadString(j + 1)) {
      const TPSToken& nameToken = tokens[j - 1];
      std::string_view name;
      if (nameToken.Kind == TPSTokenKind::tkWord) {
        FNameStore.push_back(std::make_unique<std::string>("ps:" + std::string(nameToken.Text())));
        name = *FNameStore.back();
      } else {
        name = nameToken.Text().empty() ? nameToken.Text() : nameToken.Text().substr(1);
      }
      FFont.Names.push_back(name);
      FFont.CharStrings.push_back(j + 2 < tokens.size() ? tokens[j + 2].Text() : std::string_view());
      --expected;
    }
    if (expected <= 0) break;
  }
  FFont.InvalidateIndex();
  return true;
}

// --- CFF and OpenType programs --------------------------------------------------

bool TPDFType1Decoder::LoadCFFFromPDFStream(TPDFStream* Stream) {
  if (Stream == nullptr) return false;
  return LoadCFFProgram(Stream->GetDecodedStreamWithLookup(FHooks.OnFindObject));
}

bool TPDFType1Decoder::LoadOpenTypeFromStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  const std::string data = ReadRest(Stream);
  const int64_t table = FindOpenTypeCFFTable(data);
  Stream.SetPosition(table > 0 ? start + table : start);
  return false;
}

bool TPDFType1Decoder::LoadCFFFromStream(TStream& Stream) { return LoadCFFProgram(ReadRest(Stream)); }

bool TPDFType1Decoder::LoadCFFProgram(std::string Data) {
  ResetGlyphs();
  FProgram = std::move(Data);
  size_t s = 0;
  if (FProgram.compare(0, 4, "OTTO") == 0) {
    // The same position LoadOpenTypeFromStream moves a stream to.
    const int64_t table = FindOpenTypeCFFTable(FProgram);
    s = table > 0 ? static_cast<size_t>(table) : 0;
    if (FProgram.compare(s, 4, "OTTO") == 0) return false;
  }
  TCFFFontInfo info;
  info.Encoding = &FEncoding;
  FCFF = std::string_view(FProgram).substr(s);
  const bool found = ReadCFFProgram(FCFF, FForceCIDFont, FStructure, FFont, info);
  FLocalSubrs = std::move(info.LocalSubrs);
  FIsCIDFont = info.IsCIDFont;
  if (info.HasFontMatrix) {
    const auto& m = info.FontMatrix;
    FFontMatrix = {m[0] * 1000, m[1] * 1000, m[2] * 1000, m[3] * 1000, m[4] * 1000, m[5] * 1000};
  }
  return found;
}

// --- Glyphs ---------------------------------------------------------------------

bool TPDFType1Decoder::HasUsualFontMatrix() const {
  const TPDFXForm& m = FFontMatrix;
  return m.eM11 == 1 && m.eM12 == 0 && m.eM21 == 0 && m.eM22 == 1 && m.eDx == 0 && m.eDy == 0;
}

int TPDFType1Decoder::FindGlyph(std::string_view Name) const {
  const int glyph = FFont.FindGlyph(Name);
  if (glyph >= 0 || FFont.IsCIDKeyed || Name.size() != 6 || Name.substr(0, 2) != "U+") return glyph;
  // The Symbol names ("U+03B1") of a standard font drawn with an installed
  // CFF font, which names its glyphs ("alpha").
  uint32_t code = 0;
  for (const char c : Name.substr(2)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return -1;
    code = code * 16 + static_cast<uint32_t>(digit);
  }
  const std::string glyphName = UnicodeToGlyphName(static_cast<uint16_t>(code));
  return glyphName.empty() ? -1 : FFont.FindGlyph(glyphName);
}

void TPDFType1Decoder::ReadCFFSubrs() {
  ReadCFFLocalSubrs(FCFF, FStructure, FLocalSubrs, FFont);
  FLocalSubrs = TCFFLocalSubrs();
}

bool TPDFType1Decoder::Interpret(std::string_view Name, TCharCommandList& Out) {
  ReadPendingSubrs();
  const int glyph = FindGlyph(Name);
  FFDSel = FFont.FontDictOf(glyph);
  if (FFont.CharStringType == 2) {
    if (!FType2) FType2 = std::make_unique<TType2CharstringInterpreter>(FFont);
    return FType2->Run(glyph, Out);
  }
  if (!FType1) FType1 = std::make_unique<TType1CharstringInterpreter>(FFont);
  return FType1->Run(glyph, Out);
}

bool TPDFType1Decoder::DecodeType1Charstring(std::string_view Name) {
  ReadPendingSubrs();
  const int glyph = FindGlyph(Name);
  FFDSel = FFont.FontDictOf(glyph);
  if (!FType1) FType1 = std::make_unique<TType1CharstringInterpreter>(FFont);
  FCharStack = &FScratch;
  return FType1->Run(glyph, FScratch);
}

bool TPDFType1Decoder::DecodeType2Charstring(std::string_view Name) {
  ReadPendingSubrs();
  const int glyph = FindGlyph(Name);
  FFDSel = FFont.FontDictOf(glyph);
  if (!FType2) FType2 = std::make_unique<TType2CharstringInterpreter>(FFont);
  FCharStack = &FScratch;
  return FType2->Run(glyph, FScratch);
}

TPDFType1Decoder::TGlyphEntry& TPDFType1Decoder::Decoded(std::string_view Name, bool& Result) {
  const auto cached = FGlyphs.find(Name);
  if (cached != FGlyphs.end()) {
    Result = true;
    FCharStack = &cached->second.Commands;
    return cached->second;
  }
  TrimCaches();
  // Interpreted into the scratch list, which keeps its grown storage, and
  // cached as an exact copy.
  Result = Interpret(Name, FScratch);
  TGlyphEntry& entry = FGlyphs.try_emplace(std::string(Name)).first->second;
  entry.Commands = FScratch;
  FCacheBytes += entry.Commands.MemoryBytes() + Name.size() + sizeof(TGlyphEntry) + 64;
  FCharStack = &entry.Commands;
  return entry;
}

bool TPDFType1Decoder::DecodeCharstring(std::string_view Name) {
  bool result = false;
  Decoded(Name, result);
  return result;
}

void TPDFType1Decoder::TrimCaches() {
  if (FCacheBytes <= kMaxCacheBytes) return;
  FGlyphs.clear();
  FCharStack = &FScratch;
  FCacheBytes = 0;
}

const TPDFGenericShape& TPDFType1Decoder::GlyphShape(std::string_view Name, bool& Found) {
  bool decoded = false;
  TGlyphEntry& entry = Decoded(Name, decoded);
  if (!entry.Shape) {
    entry.Shape = std::make_unique<TPDFGenericShape>();
    entry.Found = BuildCharstringOutline(entry.Commands, *entry.Shape);
    FCacheBytes += static_cast<size_t>(entry.Shape->CommandSize()) * sizeof(TPDFGenericShapeCommand);
  }
  Found = entry.Found;
  return *entry.Shape;
}

bool TPDFType1Decoder::RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                      std::string_view CharName, TPDFEncodingVector Enc) {
  // A FontMatrix other than the usual 0.001 scale applies whole to the
  // outline, so that a slanted or shifted font keeps its slant and shift,
  // not only its scale. The offset is a place on the baseline: only the
  // matrix's scales apply to it, its skew does not move the glyph off the
  // line.
  TPDFXForm glyph = MultiplyXForm(TPDFXForm{1, 0, 0, 1, RX, RY}, Mat);
  if (!HasUsualFontMatrix()) {
    const TPDFXForm& m = FFontMatrix;
    glyph = MultiplyXForm(m, MultiplyXForm(TPDFXForm{1, 0, 0, 1, RX * m.eM11, RY * m.eM22}, Mat));
  }
  bool found = false;
  const TPDFGenericShape& shape = GlyphShape(CharName, found);
  Canvas.DrawShape(shape, glyph);
  return found;
}

}  // namespace pdf
