#pragma once
// The filter chain of a stream: /Filter and /DecodeParms read from a stream
// dictionary and the byte-level decoders of the filters layer applied in
// order.

#include <functional>
#include <string>
#include <string_view>

namespace pdf {

class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
struct TPDFFilterStatus;

// An alternative reference resolver for stream decoding.
using TPDFFindObjectEvent = std::function<TPDFObject*(TPDFIndRef* Ref)>;

// Data run through the /Filter chain of Dict (a name or an array of names):
// FlateDecode (Fl) with its predictor, LZWDecode with its predictor and
// EarlyChange, RunLengthDecode (RL), ASCII85Decode (A85) and ASCIIHexDecode,
// in order, each with its own /DecodeParms (or /DP) dictionary. Image codecs
// and other filters pass the data unchanged; without a dictionary the data
// is returned as it is. References in /Filter and /DecodeParms are resolved
// through Lookup when given, else through TPDFIndRef::Obj. Each step's output
// is capped at kDefaultFilterOutputCap; corrupt data ends a step with what it
// decoded. Status (optional) collects truncation and cap flags of all steps.
// Never raises.
std::string PDFDecodeStreamData(const TPDFDictionary* Dict, std::string_view Data,
                                const TPDFFindObjectEvent& Lookup, TPDFFilterStatus* Status = nullptr);

}  // namespace pdf
