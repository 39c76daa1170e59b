#include "pdf/fonts/cid_font_data.h"

#include <algorithm>
#include <cmath>

namespace pdf {

namespace {

// Element Index of A, a reference resolved.
TPDFObject* ItemAt(const TPDFArray* A, int Index, const TPDFFontHooks& Hooks) {
  return Hooks.Resolve(A->GetItem(Index));
}

const TPDFNumeric* NumberAt(const TPDFArray* A, int Index, const TPDFFontHooks& Hooks) {
  return PDFObjAs<TPDFNumeric>(ItemAt(A, Index, Hooks));
}

// A CID from a number: clamped to 0..65535 (NaN counts as 0).
uint32_t ClampCID(double Value) {
  if (!(Value > 0)) return 0;
  return Value >= kMaxCID ? kMaxCID : static_cast<uint32_t>(std::nearbyint(Value));
}

int32_t RoundWidth(double Value) {
  if (!std::isfinite(Value)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(Value, -1e9, 1e9)));
}

}  // namespace

std::unique_ptr<TPDFCIDWidths> ParseCIDWidths(const TPDFArray* W, int32_t DefaultWidth, double Scale,
                                              const TPDFFontHooks& Hooks) {
  auto widths = std::make_unique<TPDFCIDWidths>(DefaultWidth);
  if (!W) return widths;
  const int count = W->Count();
  for (int p = 0; p < count - 1;) {
    const TPDFNumeric* first = NumberAt(W, p, Hooks);
    if (!first || first->AsDouble() < 0) break;
    const uint32_t start = ClampCID(first->AsDouble());
    TPDFObject* next = ItemAt(W, p + 1, Hooks);
    if (const auto* last = PDFObjAs<TPDFNumeric>(next)) {
      const TPDFNumeric* w = p + 2 < count ? NumberAt(W, p + 2, Hooks) : nullptr;
      if (!w) break;
      const uint32_t end = ClampCID(last->AsDouble());
      const int32_t width = RoundWidth(Scale * w->AsDouble());
      for (uint32_t cid = start; cid <= end && last->AsDouble() >= 0; ++cid) widths->Add(cid, width);
      p += 3;
    } else if (const auto* list = PDFObjAs<TPDFArray>(next)) {
      for (int k = 0; k < list->Count() && start + uint32_t(k) <= kMaxCID; ++k) {
        if (const TPDFNumeric* w = NumberAt(list, k, Hooks))
          widths->Add(start + uint32_t(k), RoundWidth(Scale * w->AsDouble()));
      }
      p += 2;
    } else {
      break;
    }
  }
  return widths;
}

void ReadVerticalMetrics(const TPDFDictionary* Dict, const TPDFFontHooks& Hooks, int32_t& DW2_v, int32_t& DW2_w1,
                         std::vector<TPDFW2Entry>& W2) {
  if (!Dict) return;
  if (const auto* dw2 = PDFObjAs<TPDFArray>(Hooks.Resolve(Dict->FindValueByKeyName("DW2")))) {
    const TPDFNumeric* v = dw2->Count() == 2 ? NumberAt(dw2, 0, Hooks) : nullptr;
    const TPDFNumeric* w1 = dw2->Count() == 2 ? NumberAt(dw2, 1, Hooks) : nullptr;
    if (v && w1) {
      DW2_v = v->AsInteger();
      DW2_w1 = w1->AsInteger();
    }
  }
  const auto* w2 = PDFObjAs<TPDFArray>(Hooks.Resolve(Dict->FindValueByKeyName("W2")));
  if (!w2 || w2->Count() < 2) return;
  const int count = w2->Count();
  for (int p = 0; p < count;) {
    const TPDFNumeric* first = NumberAt(w2, p, Hooks);
    if (!first || first->AsDouble() < 0) break;
    const uint32_t start = ClampCID(first->AsDouble());
    if (const auto* list = PDFObjAs<TPDFArray>(ItemAt(w2, p + 1, Hooks))) {
      for (int k = 0; k + 2 < list->Count() && start + uint32_t(k / 3) <= kMaxCID; k += 3) {
        const TPDFNumeric* a = NumberAt(list, k, Hooks);
        const TPDFNumeric* b = NumberAt(list, k + 1, Hooks);
        const TPDFNumeric* c = NumberAt(list, k + 2, Hooks);
        if (!a || !b || !c) break;
        const int32_t cid = static_cast<int32_t>(start) + k / 3;
        W2.push_back({cid, cid, a->AsInteger(), b->AsInteger(), c->AsInteger()});
      }
      p += 2;
      continue;
    }
    const TPDFNumeric* last = NumberAt(w2, p + 1, Hooks);
    const TPDFNumeric* a = NumberAt(w2, p + 2, Hooks);
    const TPDFNumeric* b = NumberAt(w2, p + 3, Hooks);
    const TPDFNumeric* c = NumberAt(w2, p + 4, Hooks);
    if (!last || !a || !b || !c) break;
    W2.push_back({static_cast<int32_t>(start), static_cast<int32_t>(ClampCID(last->AsDouble())), a->AsInteger(),
                  b->AsInteger(), c->AsInteger()});
    p += 5;
  }
}

std::unique_ptr<TZJQWordPairList> ReadCIDToGIDMapStream(const std::string& Data) {
  auto map = std::make_unique<TZJQWordPairList>();
  const size_t pairs = std::min<size_t>(Data.size() / 2, size_t(kMaxCID) + 1);
  for (size_t k = 0; k < pairs; ++k) {
    const uint16_t gid = static_cast<uint16_t>((uint8_t(Data[2 * k]) << 8) | uint8_t(Data[2 * k + 1]));
    map->Add(static_cast<uint16_t>(k), gid);
  }
  return map;
}

std::string CIDSystemInfoText(const TPDFDictionary* Info, const TPDFFontHooks& Hooks) {
  if (!Info) return {};
  auto text = [&](std::string_view key) -> std::string {
    if (const auto* s = PDFObjAs<TPDFString>(Hooks.Resolve(Info->FindValueByKeyName(key)))) return s->AsString();
    return {};
  };
  std::string out = text("Registry") + "-" + text("Ordering") + "-";
  if (const auto* n = PDFObjAs<TPDFNumeric>(Hooks.Resolve(Info->FindValueByKeyName("Supplement")))) {
    out += std::to_string(n->AsInteger());
  }
  return out;
}

void ApplyDifferences(const TPDFArray* Differences, const TPDFFontHooks& Hooks, TPDFCharsetNames& Names) {
  if (!Differences) return;
  int64_t code = 0;
  for (int i = 0; i < Differences->Count(); ++i) {
    TPDFObject* item = Hooks.Resolve(Differences->GetItem(i));
    if (const auto* n = PDFObjAs<TPDFNumeric>(item)) {
      code = n->AsInteger();
    } else if (const auto* name = PDFObjAs<TPDFName>(item)) {
      if (code >= 0 && code <= 255) Names[size_t(code)] = name->Name();
      ++code;
    }
  }
}

}  // namespace pdf
