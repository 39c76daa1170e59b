/*
 * Loads PDF colour-space arrays and turns component values into colour values and PostScript
 * colour text. TPDFColorConverter classifies a space by its name, following ICC Alternates at most
 * two levels deep, and maps components to RGB. Separation and DeviceN load an alternate through
 * LoadAlternateSpace and a tint transform through LoadTintTransform, then run the transform and
 * hand its outputs to ConvertTint, which picks a conversion by the alternate's name. Indexed reads
 * a byte table and converts entries through its base converter, or through a Separation or DeviceN
 * space built from the base array on first use. Lab spaces push their white point and range into a
 * simple manager before each conversion, so that manager's state follows the last Lab space used.
 */
#include "pdf/canvas/pdf_color_spaces.h"

#include <algorithm>
#include <cmath>

#include "pdf/canvas/pdf_object_reading.h"
#include "pdf/core/base/pdf_number_text.h"

namespace pdf {

namespace {

// Every number in the PostScript texts and every DeviceN cache key is made here, so two inputs
// that agree to three decimals give the same key.
std::string Num(double v) { return PDFFloatToStr(v, 3) + " "; }

// NaN fails both comparisons and becomes 0.
double Clamp01(double v) {
  if (v > 1) return 1;
  return v >= 0 ? v : 0;
}

// ICCBased passes as RGB here only when there are three outputs; its profile is applied afterwards
// in ConvertTint when the component counts match.
bool IsRGBName(const std::string& n) { return n == "DeviceRGB" || n == "CalRGB" || n == "ICCBased"; }

// How the outputs of a tint transform became a colour.
enum class TintResult { None, CMYK, RGB, Lab, Gray };

// The outputs of a tint transform as a colour of the alternate. The
// alternate's name decides, as the PostScript texts need it; an alternate
// with a usable ICC profile converts through the profile.
TintResult ConvertTint(const TPDFAlternateSpace& alt, TPDFColorManager& cm, const TPDFDoubleArray& out, bool allowGray,
                       TColor& color, TPDFRGBColor& rgb, TPDFCMYKColor& cmyk) {
  const size_t n = out.size();
  // The profile takes over from the name-based result only when the alternate loaded as ICC and
  // its component count equals the number of outputs.
  const bool icc = alt.Converter.GetKind() == TPDFColorConverter::Kind::ICC &&
                   static_cast<size_t>(alt.Converter.ComponentCount()) == n;
  TintResult kind = TintResult::None;
  // The kind returned chooses the caller's PostScript text; the outputs are kept as cmyk for
  // findcmykcustomcolor, and the RGB is made from a copy because CMYK2RGB takes a non-const
  // reference.
  if (n == 4 && alt.Name == "DeviceCMYK") {
    cmyk = {out[0], out[1], out[2], out[3]};
    TPDFCMYKColor copy = cmyk;
    rgb = cm.CMYK2RGB(copy);
    kind = TintResult::CMYK;
  } else if (n == 3 && IsRGBName(alt.Name)) {
    rgb = {out[0], out[1], out[2]};
    kind = TintResult::RGB;
  } else if (n == 3 && alt.Name == "Lab") {
    // A Lab alternate loaded from its own array converts with its white point and range; without
    // one the manager's current Lab state is used.
    TPDFLabColor lab{out[0], out[1], out[2]};
    rgb = alt.Lab ? alt.Lab->GetRGB(lab, cm) : cm.Lab2RGB(lab);
    kind = TintResult::Lab;
  } else if (n == 1 && alt.Name == "DeviceGray" && allowGray) {
    rgb = {out[0], out[0], out[0]};
    kind = TintResult::Gray;
  } else {
    return TintResult::None;
  }
  if (icc) rgb = alt.Converter.ToRGB(out, cm);
  // Clamped here, before RGB2Color, so the rgb handed back (Separation's RGBColor and the text
  // built from it) also stays within 0..1.
  rgb = {Clamp01(rgb.Red), Clamp01(rgb.Green), Clamp01(rgb.Blue)};
  color = cm.RGB2Color(rgb);
  return kind;
}

std::string RGBText(const TPDFRGBColor& c) { return Num(c.Red) + Num(c.Green) + Num(c.Blue) + "setrgbcolor"; }

}  // namespace

// ---- Lab

void TPDFLabColorSpace::LoadFromArray(TPDFArray* Source) {
  // Without the dictionary at item 1, the white point and range keep their earlier values (zeros
  // on a new object).
  if (!Source || Source->Count() < 2) return;
  auto* dict = ResolveAs<TPDFDictionary>(Source->GetItem(1), OnFindObject);
  if (!dict) return;
  std::vector<double> wp = ReadNumberArray(dict, "WhitePoint", OnFindObject);
  auto* wpa = PDFObjAs<TPDFArray>(ResolvePDFObject(dict->FindValueByKeyName("WhitePoint"), OnFindObject));
  // The white point changes only when three numbers are read and the stored array holds numbers
  // alone; otherwise it stays as it was.
  if (wp.size() == 3 && wpa && wpa->AllItemsNumeric()) std::copy(wp.begin(), wp.end(), FWhitePoint);
  // Range is reset before reading, so a missing or bad Range gives -100..100 rather than an
  // earlier one; ScaleA(255, 255) then gives 100.
  const double defaults[4] = {-100, 100, -100, 100};
  std::copy(std::begin(defaults), std::end(defaults), FLabRange);
  std::vector<double> range = ReadNumberArray(dict, "Range", OnFindObject);
  auto* ra = PDFObjAs<TPDFArray>(ResolvePDFObject(dict->FindValueByKeyName("Range"), OnFindObject));
  if (range.size() == 4 && ra && ra->AllItemsNumeric()) std::copy(range.begin(), range.end(), FLabRange);
}

TPDFRGBColor TPDFLabColorSpace::GetRGB(const TPDFLabColor& Input, TPDFColorManager& ColorManager) const {
  TPDFLabColor c = Input;
  // Only a simple manager holds Lab state, and it keeps these values afterwards, so every
  // conversion sets them again. A space without WhitePoint passes zeros, which SetWhitePoint
  // refuses, so D65 is used.
  if (auto* simple = dynamic_cast<TPDFSimpleColorManager*>(&ColorManager)) {
    simple->SetWhitePoint(FWhitePoint[0], FWhitePoint[1], FWhitePoint[2]);
    simple->SetLabRange(FLabRange[0], FLabRange[1], FLabRange[2], FLabRange[3]);
  }
  return ColorManager.Lab2RGB(c);
}

TColor TPDFLabColorSpace::GetColor(const TPDFLabColor& Input, TPDFColorManager& ColorManager) const {
  TPDFRGBColor rgb = GetRGB(Input, ColorManager);
  return ColorManager.RGB2Color(rgb);
}

// Maps 0..MaxInput linearly onto aMin..aMax; with the default range, 128 of 255 gives -100 + 200 *
// 128 / 255 = 0.39. A zero MaxInput returns aMin rather than dividing by zero.
double TPDFLabColorSpace::ScaleA(int Input, double MaxInput) const {
  return MaxInput == 0 ? FLabRange[0] : FLabRange[0] + (FLabRange[1] - FLabRange[0]) * Input / MaxInput;
}

double TPDFLabColorSpace::ScaleB(int Input, double MaxInput) const {
  return MaxInput == 0 ? FLabRange[2] : FLabRange[2] + (FLabRange[3] - FLabRange[2]) * Input / MaxInput;
}

// ---- Converter

bool TPDFColorConverter::Load(TPDFObject* Space, const TPDFFindObjectEvent& OnFindObject,
                              TPDFColorManager* Profiles) {
  // Reset first, so a converter loaded again keeps no kind or profile from an earlier space.
  FKind = Kind::None;
  FProfile.reset();
  FProfiles = Profiles;
  return LoadAt(Space, OnFindObject, 0);
}

bool TPDFColorConverter::LoadAt(TPDFObject* Space, const TPDFFindObjectEvent& Find, int Depth) {
  // Depth counts Alternate hops out of ICCBased streams; a chain deeper than two, including a
  // stream whose Alternate leads back to itself, ends here as false.
  if (Depth > 2) return false;
  TPDFObject* space = ResolvePDFObject(Space, Find);
  std::string name = NameOf(space, Find);
  auto* array = PDFObjAs<TPDFArray>(space);
  // For an array the name is taken from item 0, e.g. "ICCBased" for [/ICCBased stream].
  if (array && array->Count() >= 1) name = NameOf(array->GetItem(0), Find);
  if (name == "DeviceGray" || name == "G" || name == "CalGray") FKind = Kind::Gray;
  else if (name == "DeviceRGB" || name == "RGB" || name == "CalRGB") FKind = Kind::RGB;
  else if (name == "DeviceCMYK" || name == "CMYK") FKind = Kind::CMYK;
  else if (name == "Lab" && array) {
    // The resolver must be set before LoadFromArray, which resolves the Lab dictionary through it;
    // a bare /Lab name, with no array, gives None.
    FLab.OnFindObject = Find;
    FLab.LoadFromArray(array);
    FKind = Kind::Lab;
  } else if (name == "ICCBased" && array && array->Count() >= 2) {
    auto* stream = ResolveAs<TPDFStream>(array->GetItem(1), Find);
    if (!stream) return false;
    // A missing N reads as 0, so profile creation fails and, without a usable Alternate, the kind
    // ends as None.
    const int n = ReadInteger(stream->Dictionary(), "N", 0, Find);
    const std::string data = stream->GetDecodedStreamWithLookup(Find);
    // With a manager the profile comes from its cache, shared by equal bytes; without one every
    // load parses the data anew.
    if (FProfiles)
      FProfile = FProfiles->ICCProfile(data, n);
    else
      FProfile = TPDFICCProfile::Create(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), n);
    if (FProfile) {
      FKind = Kind::ICC;
      return true;
    }
    // The Alternate is tried before N; a failed recursive load leaves FKind as None and falls
    // through.
    if (TPDFObject* alt = ResolvedValue(stream->Dictionary(), "Alternate", Find); alt && LoadAt(alt, Find, Depth + 1))
      return true;
    // No profile and no usable Alternate: N of 1, 3 or 4 becomes the matching device space.
    FKind = n == 1 ? Kind::Gray : n == 3 ? Kind::RGB : n == 4 ? Kind::CMYK : Kind::None;
  }
  return FKind != Kind::None;
}

int TPDFColorConverter::ComponentCount() const {
  switch (FKind) {
    case Kind::Gray: return 1;
    case Kind::RGB: case Kind::Lab: return 3;
    case Kind::CMYK: return 4;
    // FKind becomes ICC only right after a non-null profile is stored, so the dereference has a
    // profile behind it.
    case Kind::ICC: return FProfile->ComponentCount();
    default: return 0;
  }
}

TPDFRGBColor TPDFColorConverter::ToRGB(std::span<const double> C, TPDFColorManager& ColorManager) const {
  // Components past the end of the span read as 0.
  auto at = [&](size_t i) { return i < C.size() ? C[i] : 0.0; };
  switch (FKind) {
    case Kind::Gray: return {at(0), at(0), at(0)};
    case Kind::RGB: return {at(0), at(1), at(2)};
    case Kind::CMYK: {
      TPDFCMYKColor cmyk{at(0), at(1), at(2), at(3)};
      return ColorManager.CMYK2RGB(cmyk);
    }
    // Through FLab, so this space's white point and range reach a simple manager.
    case Kind::Lab: return FLab.GetRGB({at(0), at(1), at(2)}, ColorManager);
    case Kind::ICC: return FProfile->ToRGB(C);
    default: return {};
  }
}

TPDFRGBColor TPDFColorConverter::BytesToRGB(std::span<const uint8_t> B, TPDFColorManager& ColorManager) const {
  double c[4] = {0, 0, 0, 0};
  // Bytes are first scaled to 0..1; for Lab they are then replaced, L byte 255 giving 100 and a
  // and b bytes mapped over the range, so with the default range an a byte of 0 gives -100.
  for (size_t i = 0; i < 4 && i < B.size(); ++i) c[i] = B[i] / 255.0;
  if (FKind == Kind::Lab) {
    c[0] *= 100;
    c[1] = FLab.ScaleA(B.size() > 1 ? B[1] : 0, 255);
    c[2] = FLab.ScaleB(B.size() > 2 ? B[2] : 0, 255);
  }
  // The span holds as many values as the space has components; for None it is empty and ToRGB
  // returns black.
  return ToRGB(std::span<const double>(c, static_cast<size_t>(std::max(ComponentCount(), 0))), ColorManager);
}

// ---- Alternates and tint transforms

void LoadAlternateSpace(TPDFObject* Item, const TPDFFindObjectEvent& Find, TPDFAlternateSpace& Out,
                        TPDFColorManager* Profiles) {
  // Cleared first, so a reused struct keeps nothing from an earlier load.
  Out.Name.clear();
  Out.Lab.reset();
  TPDFObject* alt = ResolvePDFObject(Item, Find);
  if (auto* name = PDFObjAs<TPDFName>(alt)) {
    Out.Name = name->Name();
  } else if (auto* array = PDFObjAs<TPDFArray>(alt); array && array->Count() >= 1) {
    Out.Name = NameOf(array->GetItem(0), Find);
    // ConvertTint chooses by name, so ICCBased is renamed to the stream's Alternate or, failing
    // that, to the device space of N; an N of 2 leaves "ICCBased", which matches no branch.
    if (Out.Name == "ICCBased" && array->Count() >= 2) {
      if (auto* stream = ResolveAs<TPDFStream>(array->GetItem(1), Find)) {
        std::string a = NameOf(stream->Dictionary()->FindValueByKeyName("Alternate"), Find);
        if (!a.empty()) {
          Out.Name = a;
        } else {
          const double n = ReadNumber(stream->Dictionary(), "N", 0, Find);
          if (n == 1) Out.Name = "DeviceGray";
          else if (n == 3) Out.Name = "DeviceRGB";
          else if (n == 4) Out.Name = "DeviceCMYK";
        }
      }
    } else if (Out.Name == "Lab" && array->Count() >= 2) {
      Out.Lab = std::make_unique<TPDFLabColorSpace>();
      Out.Lab->OnFindObject = Find;
      Out.Lab->LoadFromArray(array);
    }
  }
  // The converter loads from the same resolved object whatever the name became, so an ICC profile
  // can still override the name-based conversion.
  Out.Converter.Load(alt, Find, Profiles);
}

std::unique_ptr<TPDFFunction> LoadTintTransform(TPDFObject* Item, const TPDFFindObjectEvent& Find,
                                                const TPDFCryptStreamEvent& OnDecrypt,
                                                const TPDFCryptStreamEvent& OnEncrypt) {
  TPDFObject* obj = ResolvePDFObject(Item, Find);
  // Tested on the unresolved item: only a stream reached through a reference is passed to the
  // callbacks, an inline stream is used as it is.
  auto* ref = PDFObjAs<TPDFIndRef>(Item);
  if (auto* stream = PDFObjAs<TPDFStream>(obj)) {
    // Decrypted before the function reads it and re-encrypted right after, so the stream data
    // returns to its stored state.
    if (ref && OnDecrypt) OnDecrypt(stream, ref);
    auto f = TPDFFunction::FunctionFactory(stream, Find);
    if (ref && OnEncrypt) OnEncrypt(stream, ref);
    return f;
  }
  // A dictionary function is built without the callbacks; anything else gives no transform, and
  // GetColor then reports the fall-back.
  if (PDFObjAs<TPDFDictionary>(obj)) return TPDFFunction::FunctionFactory(obj, Find);
  return nullptr;
}

// ---- Separation

void TPDFSeparationColorSpace::LoadFromArray(TPDFArray* Source, const std::string& AResName) {
  FResName = AResName;
  // Everything is reset before the null check, so a null Source leaves a space whose GetColor
  // returns the fall-back.
  FAlternate = TPDFAlternateSpace();
  FSeparationName.clear();
  FTintTransform.reset();
  if (!Source) return;
  FSeparationName = NameOf(Source->GetItem(1), OnFindObject);
  LoadAlternateSpace(Source->GetItem(2), OnFindObject, FAlternate, FColorManager);
  FTintTransform = LoadTintTransform(Source->GetItem(3), OnFindObject, OnDecrypt, OnEncrypt);
}

void TPDFSeparationColorSpace::GetColor(double Input, bool Fast) {
  // The fall-back is set first, so each early return leaves black with "0.5 setgray".
  FResultColor = 0;
  FResultName = "0.5 setgray";
  if (!FTintTransform || FTintTransform->InputValueCount() != 1 || !FColorManager) return;
  try {
    FTintTransform->RunFunction(std::span<const double>(&Input, 1), FOut);
    TColor color = 0;
    const TintResult kind = ConvertTint(FAlternate, *FColorManager, FOut, true, color, FRGBColor, FCMYKColor);
    if (kind == TintResult::None) return;
    FResultColor = color;
    // Fast skips the text, which in the CMYK case costs a second run of the tint transform.
    if (Fast) return;
    if (kind == TintResult::CMYK) {
      const double one = 1.0;
      TPDFDoubleArray full;
      // The text gives the colorant's full-strength CMYK (tint 1.0) and passes Input as the tint
      // to setcustomcolor; fewer than four outputs are padded with zeros.
      FTintTransform->RunFunction(std::span<const double>(&one, 1), full);
      full.resize(4, 0.0);
      FResultName = Num(full[0]) + Num(full[1]) + Num(full[2]) + Num(full[3]) + "(" + FSeparationName + ") " +
                    "findcmykcustomcolor " + Num(Input) + "setcustomcolor";
    } else if (kind == TintResult::Gray) {
      // Red holds the clamped single output, repeated for all three channels.
      FResultName = Num(FRGBColor.Red) + Num(FRGBColor.Red) + Num(FRGBColor.Red) + "setrgbcolor";
    } else {
      FResultName = RGBText(FRGBColor);
    }
  } catch (const EPDFArithmeticError&) {
    FResultColor = 0;
    FResultName = "0.5 setgray";
  }
}

// ---- DeviceN

void TPDFDeviceNColorSpace::LoadFromArray(TPDFArray* Source, const std::string& AResName) {
  FResName = AResName;
  FAlternate = TPDFAlternateSpace();
  FColorNames.clear();
  FComponentCount = 0;
  FTintTransform.reset();
  FCacheInputs.clear();
  FCacheNames.clear();
  FCacheColors.clear();
  if (!Source) return;
  if (auto* names = ResolveAs<TPDFArray>(Source->GetItem(1), OnFindObject)) {
    // The count includes items that are not names while the joined text skips them, e.g. [/Cyan 5
    // /Black] gives 3 and "[Cyan,Black]".
    FComponentCount = names->Count();
    FColorNames = "[";
    for (int i = 0; i < names->Count(); ++i) {
      if (auto* n = PDFObjAs<TPDFName>(names->GetItem(i))) {
        FColorNames += n->Name();
        if (i + 1 < names->Count()) FColorNames += ",";
      }
    }
    FColorNames += "]";
  }
  LoadAlternateSpace(Source->GetItem(2), OnFindObject, FAlternate, FColorManager);
  FTintTransform = LoadTintTransform(Source->GetItem(3), OnFindObject, OnDecrypt, OnEncrypt);
}

void TPDFDeviceNColorSpace::GetColor(const TPDFDeviceNColor& Input, bool Fast) {
  // Only empty or one-value inputs are cached, keyed by their Num text, so 0.5001 and 0.5004 share
  // an entry.
  const bool cached = Input.size() <= 1;
  std::string key;
  if (cached) {
    for (double v : Input) key += Num(v);
    // Linear search; a hit returns the stored colour and name without running the transform.
    for (size_t i = 0; i < FCacheInputs.size(); ++i) {
      if (FCacheInputs[i] == key) {
        FResultColor = FCacheColors[i];
        FResultName = FCacheNames[i];
        return;
      }
    }
  }
  FResultColor = 0;
  FResultName = "0.5 setgray";
  // The input count must equal the function's input count; otherwise the fall-back is kept, and
  // cached like any result.
  if (FTintTransform && FColorManager && static_cast<size_t>(FTintTransform->InputValueCount()) == Input.size()) {
    try {
      FTintTransform->RunFunction(Input, FOut);
      TColor color = 0;
      TPDFRGBColor rgb;
      TPDFCMYKColor cmyk;
      // One output over DeviceGray converts to grey as in a Separation space.
      const TintResult kind = ConvertTint(FAlternate, *FColorManager, FOut, true, color, rgb, cmyk);
      if (kind != TintResult::None) {
        FResultColor = color;
        if (!Fast) {
          if (kind == TintResult::CMYK) {
            // Unlike Separation, the CMYK here is this input's own outputs, and every input value
            // follows as a tint.
            FResultName = Num(cmyk.Cyan) + Num(cmyk.Magenta) + Num(cmyk.Yellow) + Num(cmyk.Black) + "(" +
                          FColorNames + ") " + "findcmykcustomcolor ";
            for (double v : Input) FResultName += Num(v);
            FResultName += "setcustomcolor";
          } else {
            FResultName = RGBText(rgb);
          }
        }
      }
    } catch (const EPDFArithmeticError&) {
      FResultColor = 0;
      FResultName = "0.5 setgray";
    }
  }
  if (cached) {
    // When full, the whole cache is dropped, not one entry; the three vectors are indexed together
    // and stay the same length.
    if (FCacheInputs.size() >= kMaxCacheEntries) {
      FCacheInputs.clear();
      FCacheColors.clear();
      FCacheNames.clear();
    }
    FCacheInputs.push_back(key);
    FCacheColors.push_back(FResultColor);
    // A Fast call built no text, so its entry holds an empty name.
    FCacheNames.push_back(Fast ? std::string() : FResultName);
  }
}

// ---- Indexed

void TPDFIndexedColorSpace::LoadFromArray(TPDFArray* Source) {
  // The lazily built spaces are dropped too, so they are rebuilt from the new base array.
  FBaseColorSpace.clear();
  FColorTable.clear();
  FHiVal = 0;
  FTintBase = nullptr;
  FSeparation.reset();
  FDeviceN.reset();
  if (!Source || Source->Count() < 4) return;
  TPDFObject* base = ResolvePDFObject(Source->GetItem(1), OnFindObject);
  FBaseColorSpace = NameOf(base, OnFindObject);
  if (auto* a = PDFObjAs<TPDFArray>(base); a && a->Count() >= 1) FBaseColorSpace = NameOf(a->GetItem(0), OnFindObject);
  FBase.Load(base, OnFindObject);
  // A raw pointer into the base array, read again when the tint space is first built in GetColor,
  // so that array must still exist then.
  if (FBaseColorSpace == "Separation" || FBaseColorSpace == "DeviceN") FTintBase = PDFObjAs<TPDFArray>(base);
  // hival is clamped to -1..255; at -1 every index lies above it and GetColor returns white for
  // all.
  if (auto* n = ResolveAs<TPDFNumeric>(Source->GetItem(2), OnFindObject)) FHiVal = std::clamp(n->AsInteger(), -1, kMaxHiVal);
  // At most (hival + 1) entries of one byte per base component are ever addressed.
  const size_t cap = static_cast<size_t>(kMaxHiVal + 1) * TPDFFunction::kMaxOutputs;
  TPDFObject* lookup = ResolvePDFObject(Source->GetItem(3), OnFindObject);
  std::string bytes;
  if (auto* s = PDFObjAs<TPDFStream>(lookup)) bytes = s->GetDecodedStreamWithLookup(OnFindObject);
  else if (auto* t = PDFObjAs<TPDFString>(lookup)) bytes = t->AsString();
  // Longer tables are cut; shorter ones are kept as they are, and the missing bytes read as 0 in
  // GetColor.
  if (bytes.size() > cap) bytes.resize(cap);
  FColorTable.assign(bytes.begin(), bytes.end());
}

TColor TPDFIndexedColorSpace::GetColor(uint8_t Input, TPDFColorManager& ColorManager) const {
  if (FTintBase) {
    if (Input > FHiVal) return 0xFFFFFF;
    auto tint = [&](size_t i) { return i < FColorTable.size() ? FColorTable[i] / 255.0 : 0.0; };
    if (FBaseColorSpace == "Separation") {
      if (!FSeparation) {
        // Built on first use with the manager of that call; later calls keep using it, whatever
        // manager they pass.
        FSeparation = std::make_unique<TPDFSeparationColorSpace>(&ColorManager);
        FSeparation->OnFindObject = OnFindObject;
        FSeparation->LoadFromArray(FTintBase, "");
      }
      // One table byte per index, read as a tint of 0..1; Fast, since only the colour is used.
      FSeparation->GetColor(tint(Input), true);
      return FSeparation->ResultColor();
    }
    if (!FDeviceN) {
      FDeviceN = std::make_unique<TPDFDeviceNColorSpace>(&ColorManager);
      FDeviceN->OnFindObject = OnFindObject;
      FDeviceN->LoadFromArray(FTintBase, "");
    }
    const int n = FDeviceN->ComponentCount();
    if (n <= 0) return 0xFFFFFF;
    TPDFDeviceNColor c;
    // n bytes per index, e.g. with n = 2 index 3 reads bytes 6 and 7; with n above 1 the DeviceN
    // cache does not apply.
    for (int i = 0; i < n; ++i) c.push_back(tint(size_t(Input) * size_t(n) + size_t(i)));
    FDeviceN->GetColor(c, true);
    return FDeviceN->ResultColor();
  }
  const int width = FBase.ComponentCount();
  // A width of 0 means the base could not be loaded, which gives white like an index above hival.
  if (Input > FHiVal || width == 0) return 0xFFFFFF;
  uint8_t entry[4] = {0, 0, 0, 0};
  // Entries are width bytes each, e.g. for CMYK index 2 starts at byte 8.
  const size_t start = static_cast<size_t>(Input) * static_cast<size_t>(width);
  for (int i = 0; i < width; ++i)
    if (start + i < FColorTable.size()) entry[i] = FColorTable[start + i];
  // RGB bytes are packed directly in the TColor layout, skipping the float round trip.
  if (FBase.GetKind() == TPDFColorConverter::Kind::RGB)
    return TColor{entry[0]} | (TColor{entry[1]} << 8) | (TColor{entry[2]} << 16);
  TPDFRGBColor rgb = FBase.BytesToRGB(std::span<const uint8_t>(entry, static_cast<size_t>(width)), ColorManager);
  return ColorManager.RGB2Color(rgb);
}

}  // namespace pdf
