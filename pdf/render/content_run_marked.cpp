// Marked content and optional content of the interpreter: BMC, BDC and EMC
// keep a stack of visibility flags; a BDC with the tag /OC takes the
// visibility of an optional content group or membership dictionary from
// the renderer's list of group states. While content is not visible, paths
// are discarded, shadings, XObjects and inline images are not painted and
// glyphs are not drawn; state operators take effect as usual.
#include "pdf/render/content_run.h"
#include "pdf/render/pdf_renderer.h"

namespace pdf {

bool TPDFContentRun::IsGroupShown(TPDFIndRef* Group) const {
  bool on = true;
  const std::string text = Group->Output();
  for (const TZJQOCGState& state : R.FOCGStateList)
    if (state.OCGIndRef && state.OCGIndRef->Output() == text) on = on && state.Show;
  return on;
}

void TPDFContentRun::BeginMarkedContent(std::string_view Tag, std::string_view Properties) {
  FVisibility.push_back(FVisible);
  if (Tag != "/OC" || Properties.empty()) return;
  TPDFIndRef* ref = nullptr;
  NamedResource("Properties", Properties, &ref);
  if (!ref) return;
  auto* dict = PDFObjAs<TPDFDictionary>(R.FindObject(ref));
  if (!dict) return;
  const std::string type = dict->DictType();
  if (type == "OCG")
    FVisible = FVisible && IsGroupShown(ref);
  else if (type == "OCMD")
    FVisible = IsOCMDVisible(dict);
}

void TPDFContentRun::EndMarkedContent() {
  if (FVisibility.empty()) {
    FVisible = true;
    return;
  }
  FVisible = FVisibility.back();
  FVisibility.pop_back();
}

// Groups given directly rather than by reference cannot be matched with
// the list of group states and are left out, as are items that are no
// groups.
bool TPDFContentRun::IsOCMDVisible(TPDFDictionary* Membership) const {
  std::vector<TPDFIndRef*> groups;
  TPDFObject* ocgs = Membership->FindValueByKeyName("OCGs");
  if (auto* ref = PDFObjAs<TPDFIndRef>(ocgs)) {
    TPDFObject* target = R.FindObject(ref);
    if (PDFObjAs<TPDFDictionary>(target)) {
      groups.push_back(ref);
    } else if (auto* array = PDFObjAs<TPDFArray>(target)) {
      ocgs = array;
    }
  }
  if (auto* array = PDFObjAs<TPDFArray>(ocgs)) {
    for (int i = 0; i < array->Count(); ++i) {
      auto* item = PDFObjAs<TPDFIndRef>(array->GetItem(i));
      if (item && PDFObjAs<TPDFDictionary>(R.FindObject(item))) groups.push_back(item);
    }
  }
  std::string policy = "AnyOn";
  if (auto* p = PDFObjAs<TPDFName>(R.Resolve(Membership->FindValueByKeyName("P")))) policy = p->Name();
  size_t on = 0;
  for (TPDFIndRef* group : groups) on += IsGroupShown(group) ? 1 : 0;
  const size_t off = groups.size() - on;
  if (policy == "AllOn") return off == 0;
  if (policy == "AnyOn") return on > 0;
  if (policy == "AllOff") return on == 0;
  if (policy == "AnyOff") return off > 0;
  return false;
}

}  // namespace pdf
