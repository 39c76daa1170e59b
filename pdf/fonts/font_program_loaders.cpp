// The loaders of PostScript-outline programs (through the Type 1 decoder)
// and of Type 3 fonts.
#include "pdf/fonts/font_program_loaders.h"

#include "pdf/fonts/cff_program.h"
#include "pdf/fonts/type1_decoder.h"
#include "pdf/fonts/type3_rasterizer.h"

namespace pdf {

namespace {

TPDFLoadedFontProgram Failed(std::string Error) {
  TPDFLoadedFontProgram result;
  result.Error = std::move(Error);
  return result;
}

TPDFLoadedFontProgram Loaded(std::unique_ptr<TPDFType1Decoder> Decoder) {
  TPDFLoadedFontProgram result;
  result.Encoding = Decoder->GetEncoding();
  result.CIDKeyed = Decoder->IsCIDFont();
  result.Rasterizer = std::move(Decoder);
  return result;
}

// Reads the font dictionary and the private part; true when charstrings came out.
bool DecodeType1(TPDFType1Decoder& Decoder) {
  Decoder.DecodeFontDict();
  return Decoder.DecodeEncryptedPortion() && Decoder.CharStringCount() > 0;
}

int64_t Length(const TPDFDictionary* Dict, std::string_view Key, const TPDFFontHooks& Hooks) {
  const auto* number = PDFObjAs<TPDFNumeric>(Hooks.Resolve(Dict->FindValueByKeyName(Key)));
  if (number == nullptr) return 0;
  const double value = number->AsDouble();
  return value > 0 ? (value < 1e15 ? static_cast<int64_t>(value) : int64_t{1} << 50) : 0;
}

}  // namespace

TPDFLoadedFontProgram LoadType1FontFile(TPDFObject* StreamOrRef, const TPDFFontHooks& Hooks) {
  const auto* stream = PDFObjAs<TPDFStream>(Hooks.Resolve(StreamOrRef));
  if (stream == nullptr || stream->Dictionary() == nullptr) return Failed("Type 1 font file is no stream");
  auto decoder = std::make_unique<TPDFType1Decoder>();
  decoder->SetHooks(Hooks);
  const std::string data = Hooks.DecodeStream(StreamOrRef);
  if (data.empty()) return Failed("empty font program");
  decoder->LoadPFBFromParts(data, Length(stream->Dictionary(), "Length1", Hooks),
                            Length(stream->Dictionary(), "Length2", Hooks), Length(stream->Dictionary(), "Length3", Hooks));
  if (DecodeType1(*decoder)) return Loaded(std::move(decoder));
  // Length1 and Length2 are often wrong, and some files wrap the program in
  // PFB segments: the program itself shows where its parts begin and end. A
  // damaged segment structure still leaves the parts read before it.
  decoder = std::make_unique<TPDFType1Decoder>();
  decoder->SetHooks(Hooks);
  decoder->LoadType1Program(data);
  if (DecodeType1(*decoder)) return Loaded(std::move(decoder));
  return Failed("Type 1 program whose private part does not decode");
}

TPDFLoadedFontProgram LoadType1Program(const std::string& Program, const TPDFFontHooks& Hooks) {
  auto decoder = std::make_unique<TPDFType1Decoder>();
  decoder->SetHooks(Hooks);
  decoder->LoadType1Program(Program);
  if (DecodeType1(*decoder)) return Loaded(std::move(decoder));
  return Failed("Type 1 program whose private part does not decode");
}

TPDFLoadedFontProgram LoadCFFProgram(std::string Program, const TPDFFontHooks& Hooks) {
  if (Program.empty()) return Failed("empty font program");
  auto decoder = std::make_unique<TPDFType1Decoder>();
  decoder->SetHooks(Hooks);
  if (!decoder->LoadCFFFromString(std::move(Program)) || decoder->CharStringCount() == 0)
    return Failed("CFF program without charstrings");
  return Loaded(std::move(decoder));
}

bool IsOpenTypeCFFProgram(std::string_view Program) { return FindOpenTypeCFFTable(Program) > 0; }

TPDFFontProgramFormat DetectFontProgram(std::string_view Program) {
  if (Program.size() < 4) return TPDFFontProgramFormat::Unknown;
  const auto byte = [&Program](size_t i) { return static_cast<uint8_t>(Program[i]); };
  const std::string_view tag = Program.substr(0, 4);
  if (tag == std::string_view("\0\1\0\0", 4) || tag == "true" || tag == "ttcf" || tag == "OTTO" || tag == "typ1") {
    return IsOpenTypeCFFProgram(Program) ? TPDFFontProgramFormat::OpenTypeCFF : TPDFFontProgramFormat::TrueType;
  }
  if ((byte(0) == 0x80 && byte(1) == 1) || Program.substr(0, 2) == "%!" ||
      Program.substr(0, 100).find("!PS-AdobeFont") != std::string_view::npos) {
    return TPDFFontProgramFormat::Type1;
  }
  // CFF header: major 1, minor, header size (at least 4), offset size 1..4.
  if (byte(0) == 1 && byte(2) >= 4 && byte(3) >= 1 && byte(3) <= 4) return TPDFFontProgramFormat::CFF;
  return TPDFFontProgramFormat::Unknown;
}

std::unique_ptr<TPDFFontRasterizer> LoadType3Font(TPDFDictionary* FontDict, const TPDFFontHooks& Hooks) {
  if (FontDict == nullptr) return nullptr;
  auto rasterizer = std::make_unique<TPDFType3Rasterizer>();
  rasterizer->SetHooks(Hooks);
  if (!rasterizer->LoadFromPDFDict(FontDict)) return nullptr;
  return rasterizer;
}

bool FontProgramLoadersAvailable() { return true; }

}  // namespace pdf
