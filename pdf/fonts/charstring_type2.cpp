#include "pdf/fonts/charstring_type2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "pdf/core/text/pdf_encoding.h"
#include "pdf/fonts/charstring_font.h"
#include "pdf/fonts/charstring_limits.h"

namespace pdf {

namespace {

enum Type2Op {
  opHStem = 1, opVStem = 3, opVMoveTo = 4, opRLineTo = 5, opHLineTo = 6, opVLineTo = 7, opRRCurveTo = 8,
  opCallSubr = 10, opReturn = 11, opEscape = 12, opEndChar = 14, opHStemHM = 18, opHintMask = 19,
  opCntrMask = 20, opRMoveTo = 21, opHMoveTo = 22, opVStemHM = 23, opRCurveLine = 24, opRLineCurve = 25,
  opVVCurveTo = 26, opHHCurveTo = 27, opShortInt = 28, opCallGSubr = 29, opVHCurveTo = 30, opHVCurveTo = 31
};

enum Type2EscapeOp {
  esAnd = 3, esOr = 4, esNot = 5, esAbs = 9, esAdd = 10, esSub = 11, esDiv = 12, esNeg = 14, esEq = 15,
  esDrop = 18, esPut = 20, esGet = 21, esIfElse = 22, esRandom = 23, esMul = 24, esSqrt = 26, esDup = 27,
  esExch = 28, esIndex = 29, esRoll = 30, esHFlex = 34, esFlex = 35, esHFlex1 = 36, esFlex1 = 37
};

std::string_view StandardEncodingName(double Code) {
  static const TPDFCharsetNames names = [] {
    TPDFCharsetNames n;
    GetEncodingGlyphNames(TPDFEncodingVector::peStandard, n);
    return n;
  }();
  if (!(Code >= 0 && Code <= 255)) return {};
  const std::string& name = names[static_cast<size_t>(std::lround(Code))];
  return name == ".notdef" ? std::string_view() : std::string_view(name);
}

// The bias added to a subroutine number, by the size of the list.
int SubrBias(size_t Count) {
  if (Count < 1240) return 107;
  if (Count < 33900) return 1131;
  return 32768;
}

const TCharstringList kNoSubrs;

}  // namespace

bool TType2CharstringInterpreter::Spend(int64_t Units) {
  FWork += Units;
  if (FWork > kCharstringWorkBudget) FStopped = true;
  return !FStopped;
}

double TType2CharstringInterpreter::Random() {
  FRandom ^= FRandom << 13;
  FRandom ^= FRandom >> 17;
  FRandom ^= FRandom << 5;
  const double value = FRandom / 4294967296.0;
  return value == 0 ? 1.0 : CharComputedValue(value);
}

double TType2CharstringInterpreter::PopTop() {
  if (FStack.empty()) return 0;
  const double value = FStack.back();
  FStack.pop_back();
  return value;
}

void TType2CharstringInterpreter::Emit(TCharOp Op, std::initializer_list<double> Args, TCharTag Tag) {
  Out().Add(Op, Args, Tag);
  Spend(static_cast<int64_t>(Args.size()));
}

bool TType2CharstringInterpreter::Run(int Glyph, TCharCommandList& Output) {
  FOutput = &Output;
  Out().Clear();
  FStack.clear();
  std::fill(std::begin(FTransient), std::end(FTransient), 0.0);
  FWork = 0;
  FStopped = false;
  Out().Add(TCharOp::coHsbw, {0, 0});
  FFontDict = -1;
  if (Glyph < 0 || Glyph >= FFont.GlyphCount()) return false;
  const std::string_view program = FFont.CharString(Glyph);
  if (program.empty()) return false;
  FFontDict = FFont.FontDictOf(Glyph);
  THintState hints;
  Interpret(program, false, 0, 0, hints);
  return true;
}

bool TType2CharstringInterpreter::Interpret(std::string_view Program, bool Subr, int SubrDepth, int SeacDepth,
                                            THintState& Hints) {
  size_t pos = 0;
  const size_t n = Program.size();
  while (pos < n && Spend(1)) {
    const uint8_t v = static_cast<uint8_t>(Program[pos++]);
    if (v == opShortInt) {
      if (pos + 2 > n) return false;
      const uint16_t raw = static_cast<uint16_t>((static_cast<uint8_t>(Program[pos]) << 8) | static_cast<uint8_t>(Program[pos + 1]));
      pos += 2;
      Push(static_cast<int16_t>(raw));
    } else if (v >= 32) {
      if (v <= 246) {
        Push(static_cast<double>(v) - 139);
      } else if (v <= 250) {
        if (pos >= n) return false;
        Push((v - 247) * 256.0 + static_cast<uint8_t>(Program[pos++]) + 108);
      } else if (v <= 254) {
        if (pos >= n) return false;
        Push(-(v - 251) * 256.0 - static_cast<uint8_t>(Program[pos++]) - 108);
      } else {
        if (pos + 4 > n) return false;
        const auto byte = [&](size_t k) { return uint32_t{static_cast<uint8_t>(Program[pos + k])}; };
        const int16_t integer = static_cast<int16_t>(static_cast<uint16_t>((byte(0) << 8) | byte(1)));
        const uint32_t fraction = (byte(2) << 8) | byte(3);
        pos += 4;
        Push(CharComputedValue(integer + fraction / 65536.0));
      }
    } else {
      if (Operator(v, Program, pos, SubrDepth, SeacDepth, Hints)) return true;
      if (v == opReturn && Subr) return false;
    }
  }
  return false;
}

void TType2CharstringInterpreter::TakeWidth(THintState& Hints, bool Odd) {
  if (!Hints.FirstClear || FStack.empty()) return;
  if ((FStack.size() % 2 == 1) != Odd) return;
  FStack.erase(FStack.begin());
  Hints.FirstClear = false;
}

void TType2CharstringInterpreter::Stems(TCharOp Op, THintState& Hints) {
  TakeWidth(Hints, true);
  const size_t pairs = FStack.size() / 2;
  Out().Add(Op, FStack.data(), pairs * 2);
  Spend(static_cast<int64_t>(pairs * 2));
  Hints.HintCount += static_cast<int>(std::min<size_t>(pairs, 1 << 20));
  FStack.clear();
}

void TType2CharstringInterpreter::Mask(TCharOp Op, bool AtLeastOneByte, std::string_view Program, size_t& Pos,
                                       THintState& Hints) {
  if (!FStack.empty()) Stems(TCharOp::coVStem, Hints);
  size_t bytes = (static_cast<size_t>(Hints.HintCount) + 7) / 8;
  if (AtLeastOneByte && bytes == 0) bytes = 1;
  const size_t available = std::min(bytes, Program.size() - Pos);
  const size_t flags = std::min(static_cast<size_t>(Hints.HintCount), available * 8);
  std::vector<double> values(flags);
  for (size_t k = 0; k < flags; ++k) {
    const uint8_t b = static_cast<uint8_t>(Program[Pos + k / 8]);
    values[k] = (b >> (7 - k % 8)) & 1;
  }
  Out().Add(Op, values.data(), values.size());
  Spend(static_cast<int64_t>(flags));
  Pos += available;
}

void TType2CharstringInterpreter::CallSubr(const TCharstringList& Subrs, int SubrDepth, int SeacDepth,
                                           THintState& Hints, bool& Ended) {
  const double number = PopTop();
  if (SubrDepth >= kCharstringMaxSubrDepth) return;
  const double index = std::trunc(number) + SubrBias(Subrs.size());
  if (!(index >= 0 && index < static_cast<double>(Subrs.size()))) return;
  Ended = Interpret(Subrs[static_cast<size_t>(index)], true, SubrDepth + 1, SeacDepth, Hints);
}

void TType2CharstringInterpreter::Curves(bool VerticalStart) {
  const size_t n = FStack.size();
  const bool modeA = n >= 4 && ((n - 4) % 8 == 0 || (n - 4) % 8 == 1);
  bool vertical = VerticalStart;
  size_t i = 0;
  for (int curve = 0; n - i >= 4; ++curve) {
    const bool last = n - i == 5;
    const double e = last ? FStack[n - 1] : 0.0;
    TCharTag tag;
    if (modeA) {
      const int k = curve == 0 ? 1 : (curve % 2 == 1 ? 2 : 3);
      tag = static_cast<TCharTag>(static_cast<int>(VerticalStart ? TCharTag::ctVH1 : TCharTag::ctHV1) + k - 1);
    } else {
      const int k = curve % 2 == 0 ? 4 : 5;
      tag = static_cast<TCharTag>(static_cast<int>(VerticalStart ? TCharTag::ctVH1 : TCharTag::ctHV1) + k - 1);
    }
    const double* s = FStack.data() + i;
    if (vertical) {
      Emit(TCharOp::coRRCurveTo, {0, s[0], s[1], s[2], s[3], e}, tag);
    } else {
      Emit(TCharOp::coRRCurveTo, {s[0], 0, s[1], s[2], e, s[3]}, tag);
    }
    i += last ? 5 : 4;
    vertical = !vertical;
  }
  FStack.clear();
}

void TType2CharstringInterpreter::Seac(int SeacDepth) {
  while (FStack.size() > 4) FStack.erase(FStack.begin());
  const double adx = FStack[0], ady = FStack[1], bchar = FStack[2], achar = FStack[3];
  FStack.clear();
  if (SeacDepth >= kCharstringMaxSeacDepth) return;
  const std::string_view baseName = StandardEncodingName(bchar);
  const std::string_view accentName = StandardEncodingName(achar);
  if (baseName.empty() || accentName.empty()) return;
  const int base = FFont.FindGlyph(baseName);
  const int accent = FFont.FindGlyph(accentName);
  if (base < 0 || accent < 0) return;
  const auto component = [&](int Glyph) {
    FStack.clear();
    FFontDict = FFont.FontDictOf(Glyph);
    THintState hints;
    Interpret(FFont.CharString(Glyph), false, 0, SeacDepth + 1, hints);
    FStack.clear();
  };
  component(base);
  Emit(TCharOp::coSeac, {0, adx, ady});
  component(accent);
}

bool TType2CharstringInterpreter::Operator(int Op, std::string_view Program, size_t& Pos, int SubrDepth,
                                           int SeacDepth, THintState& Hints) {
  const size_t n = FStack.size();
  switch (Op) {
    case opHStem: case opHStemHM: Stems(TCharOp::coHStem, Hints); return false;
    case opVStem: case opVStemHM: Stems(TCharOp::coVStem, Hints); return false;
    case opVMoveTo:
      TakeWidth(Hints, false);
      Emit(TCharOp::coRMoveTo, {0, Operand(0)}, TCharTag::ctSpaced);
      break;
    case opHMoveTo:
      TakeWidth(Hints, false);
      Emit(TCharOp::coRMoveTo, {Operand(0), 0});
      break;
    case opRMoveTo:
      if (n % 2 == 1) {
        FStack.erase(FStack.begin());
        Hints.FirstClear = false;
      }
      Emit(TCharOp::coRMoveTo, {Operand(0), Operand(1)});
      break;
    case opRLineTo:
      for (size_t i = 0; i + 1 < n; i += 2) Emit(TCharOp::coRLineTo, {FStack[i], FStack[i + 1]});
      break;
    case opHLineTo: case opVLineTo: {
      bool horizontal = Op == opHLineTo;
      for (size_t i = 0; i < n; ++i, horizontal = !horizontal) {
        if (horizontal) {
          Emit(TCharOp::coRLineTo, {FStack[i], 0});
        } else {
          Emit(TCharOp::coRLineTo, {0, FStack[i]});
        }
      }
      break;
    }
    case opRRCurveTo: {
      size_t i = 0;
      for (; i + 6 <= n; i += 6) {
        const double* s = FStack.data() + i;
        Emit(TCharOp::coRRCurveTo, {s[0], s[1], s[2], s[3], s[4], s[5]}, TCharTag::ctRR);
      }
      FStack.erase(FStack.begin(), FStack.begin() + static_cast<std::ptrdiff_t>(i));
      return false;
    }
    case opRCurveLine: {
      size_t i = 0;
      for (; n - i >= 8; i += 6) {
        const double* s = FStack.data() + i;
        Emit(TCharOp::coRRCurveTo, {s[0], s[1], s[2], s[3], s[4], s[5]});
      }
      Emit(TCharOp::coRLineTo, {Operand(i), Operand(i + 1)}, TCharTag::ctCL);
      break;
    }
    case opRLineCurve: {
      size_t i = 0;
      for (; n - i >= 8; i += 2) Emit(TCharOp::coRLineTo, {FStack[i], FStack[i + 1]});
      Emit(TCharOp::coRRCurveTo,
           {Operand(i), Operand(i + 1), Operand(i + 2), Operand(i + 3), Operand(i + 4), Operand(i + 5)},
           TCharTag::ctLC);
      break;
    }
    case opVVCurveTo: case opHHCurveTo: {
      size_t i = 0;
      double first = 0;
      if (n % 2 == 1) first = FStack[i++];
      for (; n - i >= 4; i += 4) {
        const double* s = FStack.data() + i;
        if (Op == opVVCurveTo) {
          Emit(TCharOp::coRRCurveTo, {first, s[0], s[1], s[2], 0, s[3]}, TCharTag::ctVV);
        } else {
          Emit(TCharOp::coRRCurveTo, {s[0], first, s[1], s[2], s[3], 0}, TCharTag::ctHH);
        }
        first = 0;
      }
      break;
    }
    case opVHCurveTo: Curves(true); return false;
    case opHVCurveTo: Curves(false); return false;
    case opHintMask: Mask(TCharOp::coHintMask, true, Program, Pos, Hints); break;
    case opCntrMask: Mask(TCharOp::coCntrMask, false, Program, Pos, Hints); break;
    case opCallSubr: case opCallGSubr: {
      const TCharstringList* subrs = &FFont.GlobalSubrs;
      if (Op == opCallSubr) {
        if (FFontDict < 0) {
          subrs = &FFont.Subrs;
        } else {
          subrs = static_cast<size_t>(FFontDict) < FFont.FDSubrs.size() ? &FFont.FDSubrs[static_cast<size_t>(FFontDict)]
                                                                         : &kNoSubrs;
        }
      }
      bool ended = false;
      CallSubr(*subrs, SubrDepth, SeacDepth, Hints, ended);
      return ended;
    }
    case opReturn: return false;
    case opEndChar:
      if (n >= 4) Seac(SeacDepth);
      Emit(TCharOp::coEndChar, {});
      FStack.clear();
      return true;
    case opEscape:
      if (Pos < Program.size()) Escape(static_cast<uint8_t>(Program[Pos++]));
      return false;
    default:
      Emit(TCharOp::coUnknown, {static_cast<double>(Op)});
      break;
  }
  FStack.clear();
  return false;
}

void TType2CharstringInterpreter::Escape(int Op) {
  const auto bottom = [&](size_t k) { return Operand(k); };
  switch (Op) {
    case esAnd: { const double b = PopTop(), a = PopTop(); Push(a != 0 && b != 0 ? 1 : 0); break; }
    case esOr: { const double b = PopTop(), a = PopTop(); Push(a != 0 || b != 0 ? 1 : 0); break; }
    case esNot: Push(PopTop() == 0 ? 1 : 0); break;
    case esAbs: Push(CharComputedValue(std::fabs(PopTop()))); break;
    case esAdd: { const double b = PopTop(), a = PopTop(); Push(CharComputedValue(a + b)); break; }
    case esSub: { const double b = PopTop(), a = PopTop(); Push(CharComputedValue(a - b)); break; }
    case esMul: { const double b = PopTop(), a = PopTop(); Push(CharComputedValue(a * b)); break; }
    case esDiv: { const double b = PopTop(), a = PopTop(); Push(b == 0 ? 0.0 : CharComputedValue(a / b)); break; }
    case esNeg: Push(CharComputedValue(-PopTop())); break;
    case esEq: { const double b = PopTop(), a = PopTop(); Push(a == b ? 1 : 0); break; }
    case esDrop: PopTop(); break;
    case esPut: {
      const double i = PopTop();
      const double value = PopTop();
      if (i >= 0 && i <= 32) FTransient[static_cast<size_t>(i)] = value;
      break;
    }
    case esGet: {
      const double i = PopTop();
      if (i >= 0 && i <= 32) Push(FTransient[static_cast<size_t>(i)]);
      break;
    }
    case esIfElse: {
      const double d = PopTop(), c = PopTop(), b = PopTop(), a = PopTop();
      Push(c <= d ? a : b);
      break;
    }
    case esRandom: Push(Random()); break;
    case esSqrt: { const double a = PopTop(); Push(a < 0 ? 0.0 : CharComputedValue(std::sqrt(a))); break; }
    case esDup: Push(FStack.empty() ? 0.0 : FStack.back()); break;
    case esExch:
      if (FStack.size() >= 2) std::swap(FStack[FStack.size() - 1], FStack[FStack.size() - 2]);
      break;
    case esIndex: {
      double i = PopTop();
      if (!(i >= 0)) i = 0;
      Push(i < static_cast<double>(FStack.size()) ? FStack[FStack.size() - 1 - static_cast<size_t>(i)] : 0.0);
      break;
    }
    case esRoll: {
      const double j = PopTop();
      const double count = PopTop();
      if (count > 0 && count <= static_cast<double>(FStack.size()) && std::isfinite(j)) {
        const auto n = static_cast<int64_t>(count);
        int64_t shift = static_cast<int64_t>(std::fmod(std::trunc(j), static_cast<double>(n)));
        if (shift < 0) shift += n;
        const auto first = FStack.end() - n;
        std::rotate(first, FStack.end() - shift, FStack.end());
      }
      break;
    }
    case esFlex:
      Emit(TCharOp::coT2Flex, {bottom(0), bottom(1), bottom(2), bottom(3), bottom(4), bottom(5), bottom(6),
                               bottom(7), bottom(8), bottom(9), bottom(10), bottom(11), bottom(12)});
      FStack.clear();
      break;
    case esHFlex:
      Emit(TCharOp::coT2Flex, {bottom(0), 0, bottom(1), bottom(2), bottom(3), 0, bottom(4), 0, bottom(5),
                               CharComputedValue(-bottom(2)), bottom(6), 0, 50});
      FStack.clear();
      break;
    case esHFlex1:
      Emit(TCharOp::coT2Flex, {bottom(0), bottom(1), bottom(2), bottom(3), bottom(4), 0, bottom(5), 0, bottom(6),
                               bottom(7), bottom(8), CharComputedValue(-(bottom(1) + bottom(3) + bottom(7))), 50});
      FStack.clear();
      break;
    case esFlex1: {
      double dx = 0, dy = 0;
      for (size_t k = 0; k < 10; k += 2) {
        dx += bottom(k);
        dy += bottom(k + 1);
      }
      if (std::fabs(dx) > std::fabs(dy)) {
        Emit(TCharOp::coT2Flex, {bottom(0), bottom(1), bottom(2), bottom(3), bottom(4), bottom(5), bottom(6),
                                 bottom(7), bottom(8), bottom(9), bottom(10), CharComputedValue(-dy), 50});
      } else {
        Emit(TCharOp::coT2Flex, {bottom(0), bottom(1), bottom(2), bottom(3), bottom(4), bottom(5), bottom(6),
                                 bottom(7), bottom(8), bottom(9), CharComputedValue(-dx), bottom(10), 50});
      }
      FStack.clear();
      break;
    }
    default: break;
  }
}

}  // namespace pdf
