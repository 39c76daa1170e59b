#include "pdf/canvas/pdf_pattern.h"

#include <algorithm>
#include <cmath>

#include "pdf/canvas/pdf_object_reading.h"

namespace pdf {

namespace {

// The colour space of a shading: n components to RGB.
class ShadingColor {
 public:
  ShadingColor(TPDFColorManager* cm, const TPDFFindObjectEvent& find) : fCM(cm), fFind(find) {}

  // False for a space that shadings here cannot convert. Separation and
  // DeviceN only where AllowTint (their tint transforms run per colour).
  bool Load(TPDFObject* space, bool allowTint) {
    if (!fCM) return false;
    TPDFObject* s = ResolvePDFObject(space, fFind);
    auto* array = PDFObjAs<TPDFArray>(s);
    const std::string name = array ? (array->Count() >= 2 ? NameOf(array->GetItem(0), fFind) : std::string())
                                   : NameOf(s, fFind);
    if (allowTint && array && name == "Separation") {
      fSep = std::make_unique<TPDFSeparationColorSpace>(fCM);
      fSep->OnFindObject = fFind;
      fSep->LoadFromArray(array, "");
      fCount = 1;
      return true;
    }
    if (allowTint && array && name == "DeviceN") {
      fDevN = std::make_unique<TPDFDeviceNColorSpace>(fCM);
      fDevN->OnFindObject = fFind;
      fDevN->LoadFromArray(array, "");
      fCount = fDevN->ComponentCount();
      return fCount > 0 && fCount <= TPDFFunction::kMaxOutputs;
    }
    if (!fConverter.Load(s, fFind, fCM)) return false;
    fCount = fConverter.ComponentCount();
    return fCount > 0;
  }

  int Count() const { return fCount; }

  TPDFRGBColor ToRGB(std::span<const double> c) {
    TPDFRGBColor rgb;
    if (fSep || fDevN) {
      TColor v = 0;
      if (fSep) {
        fSep->GetColor(c.empty() ? 0.0 : c[0], true);
        v = fSep->ResultColor();
      } else {
        fDevN->GetColor(TPDFDeviceNColor(c.begin(), c.begin() + std::min<size_t>(c.size(), fCount)), true);
        v = fDevN->ResultColor();
      }
      rgb = {(v & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0};
    } else {
      rgb = fConverter.ToRGB(c, *fCM);
    }
    auto clamp = [](double v) { return v > 1 ? 1.0 : v >= 0 ? v : 0.0; };
    return {clamp(rgb.Red), clamp(rgb.Green), clamp(rgb.Blue)};
  }

 private:
  TPDFColorManager* fCM;
  const TPDFFindObjectEvent& fFind;
  TPDFColorConverter fConverter;
  std::unique_ptr<TPDFSeparationColorSpace> fSep;
  std::unique_ptr<TPDFDeviceNColorSpace> fDevN;
  int fCount = 0;
};

// The Function entry of a shading: one function, or an array of
// one-output functions (one per colour component).
class ShadingFunction {
 public:
  bool Load(TPDFDictionary* dict, const TZJQPattern& owner, int inputs) {
    TPDFObject* raw = dict->FindValueByKeyName("Function");
    TPDFObject* f = ResolvePDFObject(raw, owner.OnFindObject);
    if (auto* list = PDFObjAs<TPDFArray>(f)) {
      const int count = std::min(list->Count(), TPDFFunction::kMaxOutputs);
      for (int i = 0; i < count; ++i) {
        auto fn = LoadTintTransform(list->GetItem(i), owner.OnFindObject, owner.OnDecrypt, owner.OnEncrypt);
        if (!fn || fn->InputValueCount() != inputs) return false;
        fFunctions.push_back(std::move(fn));
      }
      return !fFunctions.empty();
    }
    auto fn = LoadTintTransform(raw, owner.OnFindObject, owner.OnDecrypt, owner.OnEncrypt);
    if (!fn || fn->InputValueCount() != inputs) return false;
    fFunctions.push_back(std::move(fn));
    return true;
  }
  bool Present(TPDFDictionary* dict, const TPDFFindObjectEvent& find) const {
    return ResolvedValue(dict, "Function", find) != nullptr;
  }

  // Outputs for the inputs; may throw EPDFArithmeticError.
  const TPDFDoubleArray& Eval(std::span<const double> x) {
    if (fFunctions.size() == 1) {
      fOut.clear();  // a stitching function leaves it as it was outside its domain
      fFunctions[0]->RunFunction(x, fOut);
      return fOut;
    }
    fOut.clear();
    for (auto& fn : fFunctions) {
      fn->RunFunction(x, fOne);
      fOut.push_back(fOne.empty() ? 0.0 : fOne[0]);
    }
    return fOut;
  }

  // Output count: the Range's, else that of an evaluation at the domain start.
  int Outputs(double t0) {
    if (fFunctions.size() != 1) return static_cast<int>(fFunctions.size());
    if (fFunctions[0]->OutputValueCount() > 0) return fFunctions[0]->OutputValueCount();
    try {
      const double x[2] = {t0, t0};
      return static_cast<int>(Eval(std::span<const double>(x, fFunctions[0]->InputValueCount())).size());
    } catch (const EPDFArithmeticError&) {
      return 0;
    }
  }

  // Stops the function needs for a faithful piecewise-linear gradient.
  int Steps() const {
    if (fFunctions.size() != 1) return 256;
    const TPDFFunction& f = *fFunctions[0];
    if (f.FunctionType() == 4) return 256;
    if (f.FunctionType() == 2 && static_cast<const TPDFType2Function&>(f).N() != 1) return 256;
    return f.Steps();
  }

 private:
  std::vector<std::unique_ptr<TPDFFunction>> fFunctions;
  TPDFDoubleArray fOut, fOne;
};

// Reads packed mesh data most significant bit first.
class BitReader {
 public:
  explicit BitReader(const std::string& data) : fData(data) {}
  bool AtEnd() const { return fBit / 8 >= fData.size(); }
  // False when the data ends before the value.
  bool Read(int bits, uint32_t& v) {
    if (fBit + static_cast<uint64_t>(bits) > uint64_t{fData.size()} * 8) return false;
    uint64_t r = 0;
    for (int i = 0; i < bits; ++i, ++fBit) r = (r << 1) | ((static_cast<uint8_t>(fData[fBit / 8]) >> (7 - fBit % 8)) & 1);
    v = static_cast<uint32_t>(r);
    return true;
  }
  void Align() { fBit = (fBit + 7) / 8 * 8; }

 private:
  const std::string& fData;
  uint64_t fBit = 0;
};

bool IsBitWidth(int v, std::initializer_list<int> allowed) { return std::find(allowed.begin(), allowed.end(), v) != allowed.end(); }

}  // namespace

double TZJQPattern::GetRGB(int Part, int Index) const {
  if (Part < 0 || Part >= GetRGBCount()) return 0;
  const TPDFRGBColor& c = FRGBList[static_cast<size_t>(Part)];
  return Index == 0 ? c.Red : Index == 1 ? c.Green : Index == 2 ? c.Blue : 0;
}

void TZJQPattern::Populate(TPDFDictionary* Source, TPDFStream* Stream, TPDFIndRef* StreamRef) {
  FSource = Source;
  if (Stream && StreamRef && OnDecrypt) OnDecrypt(Stream, StreamRef);
  if (Stream && StreamRef && OnEncrypt) OnEncrypt(Stream, StreamRef);
  FPatternType = TZJQPatternType::ptUnknown;
  if (!Source) return;
  std::fill(std::begin(FPatternMatrix), std::end(FPatternMatrix), 0.0);
  FPatternMatrix[0] = FPatternMatrix[3] = 1;
  bool hasType = false;
  const double type = ReadNumber(Source, "PatternType", 0, OnFindObject, &hasType);
  // The Matrix of a pattern dictionary; a bare shading's Matrix belongs to
  // the shading (function-based shadings map their domain with it).
  if (auto* m = PDFObjAs<TPDFArray>(ResolvedValue(Source, "Matrix", OnFindObject));
      hasType && m && m->Count() == 6 && m->AllItemsNumeric()) {
    std::vector<double> v = ReadNumberArray(Source, "Matrix", OnFindObject);
    std::copy(v.begin(), v.end(), FPatternMatrix);
  }
  if (hasType) {
    FPDFPatternType = type == 1 ? TZJQPDFPatternType::ptTiling
                      : type == 2 ? TZJQPDFPatternType::ptShading
                                  : TZJQPDFPatternType::ptNone;
    if (type == 1) ReadTiling(Source);
    else if (type == 2) ReadShading(Source->FindValueByKeyName("Shading"));
    return;
  }
  bool hasShading = false;
  ReadNumber(Source, "ShadingType", 0, OnFindObject, &hasShading);
  if (hasShading) {
    FPDFPatternType = TZJQPDFPatternType::ptShading;
    ReadShading(Stream ? static_cast<TPDFObject*>(Stream) : Source);
  }
}

void TZJQPattern::ReadTiling(TPDFDictionary* Dict) {
  const double tiling = ReadNumber(Dict, "TilingType", 0, OnFindObject);
  if (!(tiling >= 1 && tiling <= 3)) return;
  FPaintType = ReadInteger(Dict, "PaintType", FPaintType, OnFindObject);
  auto* box = PDFObjAs<TPDFArray>(ResolvedValue(Dict, "BBox", OnFindObject));
  if (!box || box->Count() != 4) return;
  for (int i = 0; i < 4; ++i)
    if (auto* n = PDFObjAs<TPDFNumeric>(box->GetItem(i))) FBBox[i] = n->AsDouble();
  if (!box->AllItemsNumeric()) return;
  FPatternType = TZJQPatternType::ptColorTile;
  if (FBBox[0] > FBBox[2]) std::swap(FBBox[0], FBBox[2]);
  if (FBBox[1] > FBBox[3]) std::swap(FBBox[1], FBBox[3]);
  FXStep = ReadNumber(Dict, "XStep", FBBox[2] - FBBox[0], OnFindObject);
  FYStep = ReadNumber(Dict, "YStep", FBBox[3] - FBBox[1], OnFindObject);
}

void TZJQPattern::ReadShading(TPDFObject* ShadingObject) {
  TPDFObject* obj = ResolvePDFObject(ShadingObject, OnFindObject);
  auto* stream = PDFObjAs<TPDFStream>(obj);
  TPDFDictionary* dict = stream ? stream->Dictionary() : PDFObjAs<TPDFDictionary>(obj);
  if (!dict) return;
  bool found = false;
  const double type = ReadNumber(dict, "ShadingType", 0, OnFindObject, &found);
  if (!found) return;
  ReadShadingBox(dict);
  try {
    if (type == 2 || type == 3) ReadAxialOrRadial(dict, static_cast<int>(type));
    else if (type == 1) ReadFunctionBased(dict);
    else if (type >= 4 && type <= 7 && stream) ReadMesh(dict, stream, static_cast<int>(type));
  } catch (const EPDFArithmeticError&) {
    FPatternType = TZJQPatternType::ptUnknown;
    FRGBList.clear();
    FPatches.clear();
  }
}

void TZJQPattern::ReadShadingBox(TPDFDictionary* Dict) {
  auto* box = PDFObjAs<TPDFArray>(ResolvedValue(Dict, "BBox", OnFindObject));
  if (!box || box->Count() != 4 || !box->AllItemsNumeric()) return;
  const std::vector<double> v = ReadNumberArray(Dict, "BBox", OnFindObject);
  if (v.size() != 4 || !std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); })) return;
  FShadingBox[0] = std::min(v[0], v[2]);
  FShadingBox[1] = std::min(v[1], v[3]);
  FShadingBox[2] = std::max(v[0], v[2]);
  FShadingBox[3] = std::max(v[1], v[3]);
  FHasShadingBox = true;
}

void TZJQPattern::ReadAxialOrRadial(TPDFDictionary* Dict, int Type) {
  ShadingColor color(FColorManager, OnFindObject);
  if (!color.Load(Dict->FindValueByKeyName("ColorSpace"), true)) return;
  const int ncoords = Type == 2 ? 4 : 6;
  double coords[6] = {0, 0, 0, 0, 0, 0};
  if (auto* c = PDFObjAs<TPDFArray>(ResolvedValue(Dict, "Coords", OnFindObject)); c && c->Count() == ncoords) {
    if (!c->AllItemsNumeric()) return;
    for (int i = 0; i < ncoords; ++i) coords[i] = PDFObjAs<TPDFNumeric>(c->GetItem(i))->AsDouble();
    for (double v : coords)
      if (!std::isfinite(v)) return;
  }
  std::vector<double> domain = ReadNumberArray(Dict, "Domain", OnFindObject);
  const double t0 = domain.size() >= 2 ? domain[0] : 0.0, t1 = domain.size() >= 2 ? domain[1] : 1.0;
  if (!std::isfinite(t0) || !std::isfinite(t1)) return;
  bool extend[2] = {false, false};
  if (auto* e = PDFObjAs<TPDFArray>(ResolvedValue(Dict, "Extend", OnFindObject)); e && e->Count() == 2) {
    for (int i = 0; i < 2; ++i)
      if (auto* b = PDFObjAs<TPDFBoolean>(e->GetItem(i))) extend[i] = b->AsBoolean();
  }
  ShadingFunction fn;
  if (!fn.Load(Dict, *this, 1) || fn.Outputs(t0) != color.Count()) return;
  const int n = std::clamp(fn.Steps(), 2, kMaxStops);
  std::vector<TPDFRGBColor> stops;
  stops.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = t0 + (t1 - t0) * i / (n - 1);
    stops.push_back(color.ToRGB(fn.Eval(std::span<const double>(&t, 1))));
  }
  FRGBList = std::move(stops);
  std::copy(std::begin(coords), std::end(coords), FCoords);
  FExtend[0] = extend[0];
  FExtend[1] = extend[1];
  FPatternType = Type == 2 ? TZJQPatternType::ptAxial : TZJQPatternType::ptRadial;
}

void TZJQPattern::ReadFunctionBased(TPDFDictionary* Dict) {
  ShadingColor color(FColorManager, OnFindObject);
  if (!color.Load(Dict->FindValueByKeyName("ColorSpace"), true)) return;
  std::vector<double> d = ReadNumberArray(Dict, "Domain", OnFindObject);
  if (d.size() < 4) d = {0, 1, 0, 1};
  double m[6] = {1, 0, 0, 1, 0, 0};
  if (auto* a = PDFObjAs<TPDFArray>(ResolvedValue(Dict, "Matrix", OnFindObject)); a && a->Count() == 6 && a->AllItemsNumeric()) {
    std::vector<double> v = ReadNumberArray(Dict, "Matrix", OnFindObject);
    std::copy(v.begin(), v.end(), m);
  }
  for (double v : d)
    if (!std::isfinite(v)) return;
  for (double v : m)
    if (!std::isfinite(v)) return;
  ShadingFunction fn;
  if (!fn.Load(Dict, *this, 2) || fn.Outputs(d[0]) != color.Count()) return;
  const int g = kFunctionGrid;
  std::vector<TPDFRGBColor> grid(static_cast<size_t>((g + 1) * (g + 1)));
  for (int j = 0; j <= g; ++j)
    for (int i = 0; i <= g; ++i) {
      const double x[2] = {d[0] + (d[1] - d[0]) * i / g, d[2] + (d[3] - d[2]) * j / g};
      grid[static_cast<size_t>(j * (g + 1) + i)] = color.ToRGB(fn.Eval(x));
    }
  auto point = [&](int i, int j, double* out) {
    const double x = d[0] + (d[1] - d[0]) * i / g, y = d[2] + (d[3] - d[2]) * j / g;
    out[0] = m[0] * x + m[2] * y + m[4];
    out[1] = m[1] * x + m[3] * y + m[5];
  };
  std::vector<TZJQMeshPatch> patches;
  for (int j = 0; j < g; ++j)
    for (int i = 0; i < g; ++i) {
      TZJQMeshPatch p;
      double c[4][2];
      point(i, j, c[0]);
      point(i, j + 1, c[1]);
      point(i + 1, j + 1, c[2]);
      point(i + 1, j, c[3]);
      // Straight sides: control points at thirds.
      for (int s = 0; s < 4; ++s) {
        const double* a = c[s];
        const double* b = c[(s + 1) % 4];
        for (int k = 0; k < 3; ++k) {
          p.P[static_cast<size_t>((3 * s + k) * 2)] = a[0] + (b[0] - a[0]) * k / 3;
          p.P[static_cast<size_t>((3 * s + k) * 2 + 1)] = a[1] + (b[1] - a[1]) * k / 3;
        }
      }
      auto at = [&](int ii, int jj) { return grid[static_cast<size_t>(jj * (g + 1) + ii)]; };
      p.C = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
      patches.push_back(p);
    }
  FPatches = std::move(patches);
  FPatternType = TZJQPatternType::ptFunctionBased;
}

void TZJQPattern::ReadMesh(TPDFDictionary* Dict, TPDFStream* Stream, int Type) {
  ShadingColor color(FColorManager, OnFindObject);
  if (!color.Load(Dict->FindValueByKeyName("ColorSpace"), true)) return;
  const int bpc = ReadInteger(Dict, "BitsPerCoordinate", 0, OnFindObject);
  const int bpcomp = ReadInteger(Dict, "BitsPerComponent", 0, OnFindObject);
  const int bpf = ReadInteger(Dict, "BitsPerFlag", 0, OnFindObject);
  if (!IsBitWidth(bpc, {1, 2, 4, 8, 12, 16, 24, 32}) || !IsBitWidth(bpcomp, {1, 2, 4, 8, 12, 16})) return;
  if (Type != 5 && !IsBitWidth(bpf, {2, 4, 8})) return;
  const int perRow = ReadInteger(Dict, "VerticesPerRow", 0, OnFindObject);
  if (Type == 5 && (perRow < 2 || perRow > 65536)) return;
  ShadingFunction fn;
  const bool hasFunction = fn.Present(Dict, OnFindObject);
  if (hasFunction && (!fn.Load(Dict, *this, 1) || fn.Outputs(0) != color.Count())) return;
  const int ncomp = hasFunction ? 1 : color.Count();
  std::vector<double> decode = ReadNumberArray(Dict, "Decode", OnFindObject);
  if (decode.size() < static_cast<size_t>(4 + 2 * ncomp)) return;
  for (double v : decode)
    if (!std::isfinite(v)) return;
  std::string data = Stream->GetDecodedStreamWithLookup(OnFindObject);
  if (data.size() > kMaxMeshData) data.resize(kMaxMeshData);
  BitReader bits(data);
  const double maxCoord = std::ldexp(1.0, bpc) - 1, maxComp = std::ldexp(1.0, bpcomp) - 1;

  struct Vertex {
    double x = 0, y = 0;
    TPDFRGBColor c;
  };
  auto readPoint = [&](double& x, double& y) {
    uint32_t rx, ry;
    if (!bits.Read(bpc, rx) || !bits.Read(bpc, ry)) return false;
    x = decode[0] + rx * (decode[1] - decode[0]) / maxCoord;
    y = decode[2] + ry * (decode[3] - decode[2]) / maxCoord;
    return true;
  };
  auto readColor = [&](TPDFRGBColor& out) {
    double comps[TPDFFunction::kMaxOutputs];
    for (int i = 0; i < ncomp; ++i) {
      uint32_t r;
      if (!bits.Read(bpcomp, r)) return false;
      const size_t k = static_cast<size_t>(4 + 2 * i);
      comps[i] = decode[k] + r * (decode[k + 1] - decode[k]) / maxComp;
    }
    out = hasFunction ? color.ToRGB(fn.Eval(std::span<const double>(comps, 1)))
                      : color.ToRGB(std::span<const double>(comps, static_cast<size_t>(ncomp)));
    return true;
  };
  auto readVertex = [&](Vertex& v, uint32_t* flag) {
    if (flag && !bits.Read(bpf, *flag)) return false;
    if (!readPoint(v.x, v.y) || !readColor(v.c)) return false;
    bits.Align();
    return true;
  };
  auto addTriangle = [&](const Vertex& a, const Vertex& b, const Vertex& c) {
    TZJQMeshPatch p;
    p.Triangle = true;
    const Vertex* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      p.P[static_cast<size_t>(6 * i)] = v[i]->x;
      p.P[static_cast<size_t>(6 * i + 1)] = v[i]->y;
      p.C[static_cast<size_t>(i)] = v[i]->c;
    }
    p.C[3] = a.c;
    FPatches.push_back(p);
  };

  FPatches.clear();
  if (Type == 4) {
    Vertex va, vb, vc;
    while (!bits.AtEnd() && FPatches.size() < kMaxPatches) {
      uint32_t flag;
      Vertex v;
      if (!readVertex(v, &flag)) break;
      if (flag == 0) {
        Vertex v2, v3;
        uint32_t f2, f3;
        if (!readVertex(v2, &f2) || !readVertex(v3, &f3)) break;
        va = v, vb = v2, vc = v3;
      } else if (flag == 1) {
        va = vb, vb = vc, vc = v;
      } else if (flag == 2) {
        vb = vc, vc = v;
      } else {
        break;
      }
      addTriangle(va, vb, vc);
    }
  } else if (Type == 5) {
    std::vector<Vertex> prev, row;
    while (!bits.AtEnd() && FPatches.size() < kMaxPatches) {
      row.clear();
      for (int i = 0; i < perRow; ++i) {
        Vertex v;
        if (!readVertex(v, nullptr)) break;
        row.push_back(v);
      }
      if (row.size() != static_cast<size_t>(perRow)) break;
      if (!prev.empty())
        for (size_t i = 0; i + 1 < row.size(); ++i) {
          addTriangle(prev[i], prev[i + 1], row[i]);
          addTriangle(prev[i + 1], row[i + 1], row[i]);
        }
      prev.swap(row);
    }
  } else {
    TZJQMeshPatch last;
    bool haveLast = false;
    const int pointsFull = Type == 6 ? 12 : 16;
    while (!bits.AtEnd() && FPatches.size() < kMaxPatches) {
      uint32_t flag;
      if (!bits.Read(bpf, flag) || flag > 3 || (flag != 0 && !haveLast)) break;
      TZJQMeshPatch p;
      int first = 0, firstColor = 0;
      if (flag != 0) {
        // The new patch's first side is a side of the last patch.
        const int start = 3 * static_cast<int>(flag);
        for (int k = 0; k < 4; ++k) {
          const size_t src = static_cast<size_t>((start + k) % 12);
          p.P[static_cast<size_t>(2 * k)] = last.P[2 * src];
          p.P[static_cast<size_t>(2 * k + 1)] = last.P[2 * src + 1];
        }
        p.C[0] = last.C[flag];
        p.C[1] = last.C[(flag + 1) % 4];
        first = 4;
        firstColor = 2;
      }
      bool ok = true;
      const int total = flag == 0 ? pointsFull : pointsFull - 4;
      for (int k = 0; k < total && ok; ++k) {
        double x, y;
        ok = readPoint(x, y);
        const int index = first + k;
        if (ok && index < 12) {
          p.P[static_cast<size_t>(2 * index)] = x;
          p.P[static_cast<size_t>(2 * index + 1)] = y;
        }  // the four inner points of a tensor patch are not used
      }
      for (int k = firstColor; k < 4 && ok; ++k) ok = readColor(p.C[static_cast<size_t>(k)]);
      if (!ok) break;
      bits.Align();
      FPatches.push_back(p);
      last = p;
      haveLast = true;
    }
  }
  if (!FPatches.empty()) FPatternType = TZJQPatternType::ptMesh;
}

}  // namespace pdf
