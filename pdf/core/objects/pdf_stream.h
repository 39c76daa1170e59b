#pragma once
// Stream objects: a dictionary and the stream's data as stored (encoded).

#include <string>
#include <string_view>

#include "pdf/core/objects/pdf_object.h"
#include "pdf/core/objects/pdf_stream_decode.h"

namespace pdf {

class TPDFStream : public TPDFObject {
 public:
  static constexpr char kSpyType = kSpyStream;
  // Creates its empty dictionary through the store (a free-standing stream
  // has none until SetDict).
  explicit TPDFStream(TPDFObjectOwner* AOwner);

  TPDFDictionary* Dictionary() const { return FDictionary; }
  // The data exactly as stored (encoded).
  const std::string& Stream() const { return FStream; }
  // Sets the data and /Length (updated in place when it is a number, else
  // added). Marks changed.
  void SetStream(std::string Value);
  // Compress: the data deflated and /Filter /FlateDecode; otherwise the data
  // as given without /Filter. Marks changed.
  void SetTo(std::string_view NewStream, bool Compress);
  // Offers the current dictionary to the store (it is freed unless another
  // stored container holds it) and uses NewDictionary. Marks changed.
  void SetDict(TPDFDictionary* NewDictionary);
  // An object pointer for users of the stream; not owned, not used here.
  void* LinkedObject() const { return FLinkedObject; }
  void SetLinkedObject(void* Value) { FLinkedObject = Value; }

  // The data run through the filter chain of its dictionary
  // (PDFDecodeStreamData, pdf_stream_decode.h); references in /Filter and
  // /DecodeParms are resolved through Lookup when given, else through
  // TPDFIndRef::Obj. Never raises; the decoded data is not kept.
  std::string GetDecodedStreamWithLookup(const TPDFFindObjectEvent& Lookup,
                                         TPDFFilterStatus* Status = nullptr) const;
  std::string GetDecodedStream(TPDFFilterStatus* Status = nullptr) const {
    return GetDecodedStreamWithLookup(nullptr, Status);
  }

  bool HasChild(const TPDFObject* AObject) const override;
  bool HasChangedAt(int Depth) const override;
  void OutputTo(std::string& Text, int Depth) const override;
  void PurgeAt(int Depth) override;
  void ShiftIndRefAt(int Offset, int Depth) override;
  void ReleaseChildren() override;

 private:
  TPDFDictionary* FDictionary = nullptr;
  std::string FStream;
  void* FLinkedObject = nullptr;
};

}  // namespace pdf
