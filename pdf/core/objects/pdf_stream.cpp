/*
 * A stream pairs a store-made dictionary with its data as stored (encoded). SetStream keeps
 * /Length equal to the byte count, SetTo also keeps /Filter in step with compression, and decoding
 * goes to PDFDecodeStreamData without touching the stored bytes. Hold and Release count the
 * dictionary's holders, so the store's RemoveObject leaves a dictionary that is still in use.
 */
#include "pdf/core/objects/pdf_stream.h"

#include <utility>

#include "pdf/core/filters/pdf_filters.h"
#include "pdf/core/objects/pdf_dictionary.h"
#include "pdf/core/objects/pdf_name.h"
#include "pdf/core/objects/pdf_numeric.h"
#include "pdf/core/objects/pdf_object_owner.h"

namespace pdf {

TPDFStream::TPDFStream(TPDFObjectOwner* AOwner) : TPDFObject(AOwner, kSpyType) {
  if (AOwner != nullptr) {
    FDictionary = AOwner->NewDictionary();
    Hold(FDictionary);
  }
}

void TPDFStream::SetStream(std::string Value) {
  FStream = std::move(Value);
  if (FDictionary != nullptr) {
    // The count is of stored bytes, so deflated data of 12 bytes gives /Length 12 whatever its
    // decoded size.
    const double Length = static_cast<double>(FStream.size());
    if (auto* Num = PDFObjAs<TPDFNumeric>(FDictionary->FindValueByKeyName("Length", false)))
      Num->SetTo(Length);
    else if (FOwner != nullptr)
      FDictionary->Add("Length", FOwner->NewNumeric(Length));
  }
  FChanged = true;
}

void TPDFStream::SetTo(std::string_view NewStream, bool Compress) {
  if (Compress) {
    SetStream(FlateEncode(NewStream));
    if (FDictionary != nullptr) {
      // Purging first means the dictionary names FlateDecode alone afterwards, whatever filter it
      // had before.
      FDictionary->PurgeKey("Filter");
      if (FOwner != nullptr) FDictionary->Add("Filter", FOwner->NewName("FlateDecode"));
    }
  } else {
    SetStream(std::string(NewStream));
    if (FDictionary != nullptr) FDictionary->PurgeKey("Filter");
  }
  FChanged = true;
}

void TPDFStream::SetDict(TPDFDictionary* NewDictionary) {
  TPDFDictionary* Old = FDictionary;
  // Detach first: the store keeps a dictionary that a stream still uses.
  Hold(NewDictionary);
  Release(Old);
  FDictionary = NewDictionary;
  // Old is offered for removal only after the swap, and not when the same dictionary is set again;
  // RemoveObject still frees it only if nothing holds it.
  if (Old != nullptr && Old != NewDictionary && FOwner != nullptr) FOwner->RemoveObject(Old);
  FChanged = true;
}

std::string TPDFStream::GetDecodedStreamWithLookup(const TPDFFindObjectEvent& Lookup,
                                                   TPDFFilterStatus* Status) const {
  return PDFDecodeStreamData(FDictionary, FStream, Lookup, Status);
}

bool TPDFStream::HasChild(const TPDFObject* AObject) const {
  return FDictionary != nullptr && FDictionary->HasChild(AObject);
}

bool TPDFStream::HasChangedAt(int Depth) const { return FChanged; }

void TPDFStream::OutputTo(std::string& Text, int Depth) const {
  // The dictionary text is followed directly by the stream keyword, with nothing written in
  // between.
  if (FDictionary != nullptr) FDictionary->OutputTo(Text, Depth + 1);
  Text += "stream\n";
  Text += FStream;
  Text += "\nendstream";
}

void TPDFStream::PurgeAt(int Depth) {
  TPDFDictionary* Dict = FDictionary;
  if (Dict != nullptr && Depth < kPDFMaxNesting) {
    // The dictionary is purged as a detached object; it goes when the stream goes.
    Dict->PurgeAt(Depth + 1);
  }
  TPDFObject::PurgeAt(Depth);
}

void TPDFStream::ReleaseChildren() { Release(FDictionary); }

void TPDFStream::ShiftIndRefAt(int Offset, int Depth) {
  if (FDictionary != nullptr && Depth < kPDFMaxNesting) FDictionary->ShiftIndRefAt(Offset, Depth + 1);
}

}  // namespace pdf
