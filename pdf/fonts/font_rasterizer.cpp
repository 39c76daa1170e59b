#include "pdf/fonts/font_rasterizer.h"

namespace pdf {

TPDFObject* TPDFFontHooks::Resolve(TPDFObject* Obj) const {
  auto* ref = PDFObjAs<TPDFIndRef>(Obj);
  if (!ref) return Obj;
  return OnFindObject ? OnFindObject(ref) : ref->Obj();
}

std::string TPDFFontHooks::DecodeStream(TPDFObject* StreamOrRef) const {
  auto* ref = PDFObjAs<TPDFIndRef>(StreamOrRef);
  auto* stream = PDFObjAs<TPDFStream>(Resolve(StreamOrRef));
  if (!stream) return {};
  if (ref && OnDecrypt) OnDecrypt(stream, ref);
  std::string data = stream->GetDecodedStreamWithLookup(OnFindObject);
  if (ref && OnEncrypt) OnEncrypt(stream, ref);
  return data;
}

const char* RasterizerKindName(TPDFRasterizerKind Kind) {
  switch (Kind) {
    case TPDFRasterizerKind::rkTrueType: return "TrueType";
    case TPDFRasterizerKind::rkSystemTrueType: return "SystemTrueType";
    case TPDFRasterizerKind::rkType1: return "Type1";
    case TPDFRasterizerKind::rkType3: return "Type3";
  }
  return "unknown";
}

}  // namespace pdf
