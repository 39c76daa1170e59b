// Reading PDF function dictionaries and streams into TPDFFunction objects.
#include <algorithm>
#include <cmath>
#include <string>

#include "pdf/canvas/pdf_function.h"
#include "pdf/canvas/pdf_object_reading.h"
#include "pdf/canvas/pdf_ps_calculator.h"

namespace pdf {

namespace {

// What is left of the limits of one function tree.
struct Budget {
  // One Budget is made per FunctionFactory call and passed by reference through the whole
  // recursion, so every sub-function draws on the same counts.
  int functions = TPDFFunction::kMaxTreeFunctions;
  size_t samples = TPDFFunction::kMaxSamples;
};

std::unique_ptr<TPDFFunction> Build(TPDFObject* Source, const TPDFFindObjectEvent& Find, Budget& budget, int depth) {
  TPDFObject* resolved = ResolvePDFObject(Source, Find);
  TPDFDictionary* dict = PDFObjAs<TPDFDictionary>(resolved);
  TPDFStream* stream = PDFObjAs<TPDFStream>(resolved);
  if (stream) dict = stream->Dictionary();
  // The depth and function-count checks stop a function that refers to itself or to its own
  // ancestors.
  if (!dict || budget.functions <= 0 || depth > TPDFFunction::kMaxTreeDepth) return nullptr;
  // Counted before the type is checked, so a rejected dictionary still uses up one function of the
  // budget.
  --budget.functions;
  bool hasType = false;
  const double type = ReadNumber(dict, "FunctionType", -1, Find, &hasType);
  if (!hasType) return nullptr;
  // Two numbers per input and output, within the limits.
  const size_t maxItems = 2 * TPDFFunction::kMaxOutputs;
  // The read limit is two above maxItems so that an array longer than allowed reaches the size
  // check below and is refused.
  TPDFDoubleArray domain = ReadNumberArray(dict, "Domain", Find, maxItems + 2);
  TPDFDoubleArray range = ReadNumberArray(dict, "Range", Find, maxItems + 2);
  if (domain.size() > maxItems || range.size() > maxItems) return nullptr;
  // Drops an odd trailing number: Domain [0 1 2] becomes [0 1].
  domain.resize(domain.size() & ~size_t{1});
  range.resize(range.size() & ~size_t{1});

  if (type == 0) {
    if (!stream) return nullptr;
    TPDFType0Function::TParams p;
    p.Domain = std::move(domain);
    p.Range = std::move(range);
    p.Size = ReadNumberArray(dict, "Size", Find, maxItems);
    p.BitsPerSample = ReadInteger(dict, "BitsPerSample", 0, Find);
    p.Encode = ReadNumberArray(dict, "Encode", Find, maxItems);
    p.Decode = ReadNumberArray(dict, "Decode", Find, maxItems);
    const std::string data = stream->GetDecodedStreamWithLookup(Find);
    auto f = TPDFType0Function::Create(p, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    if (!f || f->Samples().size() > budget.samples) return nullptr;
    // Samples are subtracted from the shared budget, so later sub-functions of the same tree get
    // less.
    budget.samples -= f->Samples().size();
    return f;
  }
  if (type == 2) {
    TPDFDoubleArray c0 = ReadNumberArray(dict, "C0", Find, TPDFFunction::kMaxOutputs);
    TPDFDoubleArray c1 = ReadNumberArray(dict, "C1", Find, TPDFFunction::kMaxOutputs);
    const double n = ReadNumber(dict, "N", 1, Find);
    return std::make_unique<TPDFType2Function>(std::move(domain), std::move(range), std::move(c0), std::move(c1), n);
  }
  if (type == 3) {
    // Stitching needs a domain pair for its first subdomain and its end.
    if (domain.size() < 2) return nullptr;
    TPDFDoubleArray bounds = ReadNumberArray(dict, "Bounds", Find, TPDFFunction::kMaxTreeFunctions);
    TPDFDoubleArray encode = ReadNumberArray(dict, "Encode", Find, 2 * TPDFFunction::kMaxTreeFunctions);
    std::vector<std::unique_ptr<TPDFFunction>> subs;
    if (auto* list = PDFObjAs<TPDFArray>(ResolvedValue(dict, "Functions", Find))) {
      const int count = std::min(list->Count(), TPDFFunction::kMaxTreeFunctions);
      // A sub-function that fails to build stays in the list as nullptr, so indices still line up
      // with Bounds and Encode.
      for (int i = 0; i < count; ++i) subs.push_back(Build(list->GetItem(i), Find, budget, depth + 1));
    }
    return std::make_unique<TPDFType3Function>(std::move(domain), std::move(range), std::move(bounds),
                                               std::move(encode), std::move(subs));
  }
  if (type == 4) {
    // Type 4 has its program only in stream data and accepts at most kMaxInputs inputs.
    if (!stream || domain.size() > 2 * TPDFFunction::kMaxInputs) return nullptr;
    const std::string program = stream->GetDecodedStreamWithLookup(Find);
    return std::make_unique<TPDFType4Function>(std::move(domain), std::move(range), program);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TPDFFunction> TPDFFunction::FunctionFactory(TPDFObject* Source, const TPDFFindObjectEvent& OnFindObject) {
  Budget budget;
  return Build(Source, OnFindObject, budget, 0);
}

}  // namespace pdf
