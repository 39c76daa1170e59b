// Fuzz target of the object parser and the stream filter chain: the input is
// read as a PDF body, one object after another from the start. Every parse
// must end with an object, its Output text must parse again to an object of
// the same kind, and a dictionary followed by "stream" has the data up to
// "endstream" run through its filter chain.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pdf/core/objects/pdf_objects.h"

namespace {

// Bounds the work per input: inputs are parsed position by position, and a
// few malformed bytes repeated can make each position cost a scan.
constexpr int kMaxObjects = 20000;

bool IsWhite(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

// After a dictionary that ends at the 1-based Pos: when "stream" follows, the
// bytes up to "endstream" as the stream's data, and Pos moved past them.
bool TakeStreamData(std::string_view Input, int& Pos, std::string& Data) {
  size_t I = static_cast<size_t>(Pos - 1);
  while (I < Input.size() && IsWhite(Input[I])) ++I;
  if (Input.substr(I, 6) != "stream") return false;
  I += 6;
  if (I < Input.size() && Input[I] == '\r') ++I;
  if (I < Input.size() && Input[I] == '\n') ++I;
  size_t End = Input.find("endstream", I);
  if (End == std::string_view::npos) End = Input.size();
  Data.assign(Input.substr(I, End - I));
  Pos = static_cast<int>(End) + 1;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (size_t{64} << 20)) return 0;
  const std::string_view Input(reinterpret_cast<const char*>(data), size);
  pdf::TPDFStructure Store;
  pdf::TPDFStructure Scratch;
  int Pos = 1;
  for (int Count = 0; Count < kMaxObjects && Pos <= static_cast<int>(size); ++Count) {
    if (Store.ObjectCount() > 200000) Store.Clear();
    int Length = -1;
    pdf::TPDFObject* Obj = Store.DecodeWithLength(Input, Length, Pos);
    if (Obj == nullptr || Length < 0) std::abort();
    if (Length == 0) {
      ++Pos;
      continue;
    }
    Pos += Length;
    const std::string Text = Obj->Output();
    // A blank after the text: the parser reads no name, string or container
    // that ends at the very last byte.
    if (Scratch.Decode(Text + " ")->SpyType() != Obj->SpyType()) std::abort();
    if (Scratch.ObjectCount() > 100000) Scratch.Clear();

    if (auto* Dict = pdf::PDFObjAs<pdf::TPDFDictionary>(Obj)) {
      std::string Raw;
      if (TakeStreamData(Input, Pos, Raw)) {
        pdf::TPDFStream* Stream = Store.NewStream("");
        Stream->SetDict(Dict);
        Stream->SetStream(std::move(Raw));
        (void)Stream->GetDecodedStream();
        (void)Stream->Output();
      }
    }
  }
  return 0;
}
