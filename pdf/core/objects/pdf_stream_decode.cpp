/*
 * Decoding turns the /Filter entry into an ordered list of steps and pairs each step with its
 * parameter dictionary. It then feeds the data through one decoder per step, each output becoming
 * the next input. References are followed one level, through the caller's lookup when one is
 * given. Unknown filters leave the data as it is, and an exception in any step ends the chain with
 * the data decoded so far.
 */
#include "pdf/core/objects/pdf_stream_decode.h"

#include <exception>
#include <utility>
#include <vector>

#include "pdf/core/filters/pdf_filters.h"
#include "pdf/core/filters/pdf_lzw.h"
#include "pdf/core/objects/pdf_array.h"
#include "pdf/core/objects/pdf_dictionary.h"
#include "pdf/core/objects/pdf_name.h"
#include "pdf/core/objects/pdf_numeric.h"
#include "pdf/core/objects/pdf_parser.h"
#include "pdf/core/objects/pdf_reference.h"

namespace pdf {

namespace {

TPDFObject* ResolveWith(TPDFObject* Value, const TPDFFindObjectEvent& Lookup) {
  auto* Ref = PDFObjAs<TPDFIndRef>(Value);
  if (Ref == nullptr) return Value;
  // A reference that resolves to another reference is not followed again, so it later matches no
  // name or dictionary.
  return Lookup ? Lookup(Ref) : Ref->Obj();
}

// A number parameter (a reference is followed), else Default.
int IntParam(const TPDFDictionary* Parms, std::string_view Key, int Default, const TPDFFindObjectEvent& Lookup) {
  if (Parms == nullptr) return Default;
  if (const auto* Num = PDFObjAs<TPDFNumeric>(ResolveWith(Parms->FindValueByKeyName(Key), Lookup)))
    return Num->AsInteger();
  return Default;
}

TPDFFlateParms ReadPredictorParms(const TPDFDictionary* Parms, const TPDFFindObjectEvent& Lookup) {
  TPDFFlateParms Result;
  // Each default applies when Parms is null or its key is missing or not a number.
  Result.Colors = IntParam(Parms, "Colors", 1, Lookup);
  Result.BitsPerComponent = IntParam(Parms, "BitsPerComponent", 8, Lookup);
  Result.Columns = IntParam(Parms, "Columns", 1, Lookup);
  Result.Predictor = IntParam(Parms, "Predictor", 1, Lookup);
  return Result;
}

struct TFilterStep {
  std::string Name;
  const TPDFDictionary* Parms = nullptr;
};

std::vector<TFilterStep> ReadFilterList(const TPDFDictionary& Dict, const TPDFFindObjectEvent& Lookup) {
  std::vector<TFilterStep> Steps;
  TPDFObject* Filter = ResolveWith(Dict.FindValueByKeyName("Filter"), Lookup);
  if (const auto* Name = PDFObjAs<TPDFName>(Filter)) {
    Steps.push_back(TFilterStep{Name->Name(), nullptr});
  } else if (const auto* Arr = PDFObjAs<TPDFArray>(Filter)) {
    for (int I = 0; I < Arr->Count(); ++I)
      if (const auto* ItemName = PDFObjAs<TPDFName>(ResolveWith(Arr->GetItem(I), Lookup)))
        Steps.push_back(TFilterStep{ItemName->Name(), nullptr});
  }
  if (Steps.empty()) return Steps;

  // /DecodeParms wins over /DP. In an array, entries beyond the filter count are ignored, and
  // non-dictionary entries leave that step without parameters.
  TPDFObject* Parms = Dict.FindValueByKeyName("DecodeParms");
  if (Parms == nullptr) Parms = Dict.FindValueByKeyName("DP");
  Parms = ResolveWith(Parms, Lookup);
  if (const auto* One = PDFObjAs<TPDFDictionary>(Parms)) {
    // A single dictionary goes to the first step only; with /Filter [/ASCIIHexDecode /FlateDecode]
    // the hex step would get the parameters and Flate none.
    Steps.front().Parms = One;
  } else if (const auto* List = PDFObjAs<TPDFArray>(Parms)) {
    // References inside the list are resolved too, so shared parameter
    // dictionaries are not lost.
    for (int I = 0; I < List->Count() && I < static_cast<int>(Steps.size()); ++I)
      Steps[static_cast<size_t>(I)].Parms = PDFObjAs<TPDFDictionary>(ResolveWith(List->GetItem(I), Lookup));
  }
  return Steps;
}

std::string ApplyFilter(const TFilterStep& Step, std::string Data, const TPDFFindObjectEvent& Lookup,
                        TPDFFilterStatus* Status) {
  const std::string& Name = Step.Name;
  if (Name == "FlateDecode" || Name == "Fl") {
    if (Step.Parms == nullptr) return FlateDecode(Data, Status);
    const TPDFFlateParms Parms = ReadPredictorParms(Step.Parms, Lookup);
    // A Predictor of 1, 0 or a negative value means no prediction, so plain inflation is used.
    if (Parms.Predictor < 2) return FlateDecode(Data, Status);
    return FlateDecodeWithPredictor(Data, Parms, Status);
  }
  if (Name == "RunLengthDecode" || Name == "RL") return RunLengthDecode(Data, Status);
  if (Name == "ASCII85Decode" || Name == "A85") return ASCII85Decode(Data, Status);
  if (Name == "ASCIIHexDecode") {
    // DecodeHexString is given the data as a hex string token between '<' and '>'.
    Data.insert(Data.begin(), '<');
    Data += '>';
    return DecodeHexString(Data);
  }
  if (Name == "LZWDecode") {
    TPDFLZWDecompressor Decompressor;
    Decompressor.SetFillOrder(TPDFLZWFillOrder::foTop);
    Decompressor.SetInitialCodeSize(9);
    // Step.Parms may be null here, which gives every default. EarlyChange defaults to 1, and any
    // other value turns early change off.
    const TPDFLZWParms Parms = ReadPredictorParms(Step.Parms, Lookup);
    Decompressor.SetEarlyChange(IntParam(Step.Parms, "EarlyChange", 1, Lookup) == 1);
    return Decompressor.Decompress(Data, Parms, Status);
  }
  return Data;  // image codecs, Crypt and unknown filters pass unchanged
}

}  // namespace

std::string PDFDecodeStreamData(const TPDFDictionary* Dict, std::string_view Data,
                                const TPDFFindObjectEvent& Lookup, TPDFFilterStatus* Status) {
  // Starting from a copy means that no dictionary, or a failure before the first step, returns the
  // stored bytes.
  std::string Result(Data);
  try {
    if (Dict == nullptr) return Result;
    for (const TFilterStep& Step : ReadFilterList(*Dict, Lookup))
      Result = ApplyFilter(Step, Result, Lookup, Status);
  } catch (const std::exception&) {
    // Out of memory in a step: the data as far as it was decoded.
  }
  return Result;
}

}  // namespace pdf
