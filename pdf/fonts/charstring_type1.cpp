#include "pdf/fonts/charstring_type1.h"

#include <cmath>

#include "pdf/core/text/pdf_encoding.h"
#include "pdf/fonts/charstring_font.h"
#include "pdf/fonts/charstring_limits.h"
#include "pdf/fonts/type1_crypt.h"

namespace pdf {

namespace {

// Decryption buffers, one per nesting level (level 0 decrypts the glyph).
constexpr size_t kMaxLevels = kType1CharstringMaxNesting + 1;

enum Type1Op {
  opHStem = 1, opVStem = 3, opVMoveTo = 4, opRLineTo = 5, opHLineTo = 6, opVLineTo = 7, opRRCurveTo = 8,
  opClosePath = 9, opCallSubr = 10, opReturn = 11, opEscape = 12, opHsbw = 13, opEndChar = 14,
  opRMoveTo = 21, opHMoveTo = 22, opVHCurveTo = 30, opHVCurveTo = 31
};

enum Type1EscapeOp {
  esDotSection = 0, esVStem3 = 1, esHStem3 = 2, esSeac = 6, esSbw = 7, esDiv = 12, esCallOtherSubr = 16,
  esPop = 17, esSetCurrentPoint = 33
};

// The StandardEncoding name of a character code, empty when it has none.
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

}  // namespace

bool TType1CharstringInterpreter::Spend(int64_t Units) {
  FWork += Units;
  if (FWork > kCharstringWorkBudget) FStopped = true;
  return !FStopped;
}

std::string_view TType1CharstringInterpreter::Decrypt(std::string_view Bytes, size_t Level) {
  // Decryption costs one unit per eight bytes.
  Spend(static_cast<int64_t>(Bytes.size() / 8));
  if (FFont.LenIV < 0) return Bytes;
  std::string& buffer = FBuffers[Level];
  Type1DecryptInto(Bytes, kType1CharStringKey, static_cast<size_t>(static_cast<uint16_t>(FFont.LenIV)), buffer);
  return buffer;
}

bool TType1CharstringInterpreter::Run(int Glyph, TCharCommandList& Output) {
  FOutput = &Output;
  Out().Clear();
  FResults.clear();
  FFlex = false;
  FFlexIndex = 0;
  FWork = 0;
  FStopped = false;
  FLevel = 0;
  if (FBuffers.size() < kMaxLevels) FBuffers.resize(kMaxLevels);
  if (Glyph < 0 || Glyph >= FFont.GlyphCount()) return false;
  const std::string_view program = Decrypt(FFont.CharString(Glyph), 0);
  if (program.empty()) return false;
  FLevel = 1;
  Interpret(program, 0, 0);
  return true;
}

void TType1CharstringInterpreter::Interpret(std::string_view Program, int SubrDepth, int SeacDepth) {
  size_t pos = 0;
  const size_t n = Program.size();
  while (pos < n && Spend(1)) {
    const uint8_t v = static_cast<uint8_t>(Program[pos++]);
    if (v >= 32) {
      if (v <= 246) {
        Out().PushNumber(static_cast<double>(v) - 139);
      } else if (v <= 250) {
        if (pos >= n) return;
        Out().PushNumber((v - 247) * 256.0 + static_cast<uint8_t>(Program[pos++]) + 108);
      } else if (v <= 254) {
        if (pos >= n) return;
        Out().PushNumber(-(v - 251) * 256.0 - static_cast<uint8_t>(Program[pos++]) - 108);
      } else {
        if (pos + 4 > n) return;
        const uint32_t raw = (uint32_t{static_cast<uint8_t>(Program[pos])} << 24) |
                             (uint32_t{static_cast<uint8_t>(Program[pos + 1])} << 16) |
                             (uint32_t{static_cast<uint8_t>(Program[pos + 2])} << 8) |
                             uint32_t{static_cast<uint8_t>(Program[pos + 3])};
        pos += 4;
        Out().PushNumber(static_cast<double>(static_cast<int32_t>(raw)));
      }
      continue;
    }
    Operator(v, Program, pos, SubrDepth, SeacDepth);
  }
}

void TType1CharstringInterpreter::MoveTo(double Dx, double Dy) {
  if (FFlex && FFlexIndex >= 0 && FFlexIndex <= 6) {
    FFlexPoints[FFlexIndex][0] = Dx;
    FFlexPoints[FFlexIndex][1] = Dy;
    return;
  }
  Out().Add(TCharOp::coRMoveTo, {Dx, Dy});
}

void TType1CharstringInterpreter::Operator(int Op, const std::string_view& Program, size_t& Pos, int SubrDepth,
                                           int SeacDepth) {
  switch (Op) {
    case opHStem: case opVStem: {
      const double d = Pop();
      const double z = Pop();
      Out().Add(Op == opHStem ? TCharOp::coHStem : TCharOp::coVStem, {z, d});
      break;
    }
    case opVMoveTo: {
      const double dy = Pop();
      MoveTo(0, dy);
      break;
    }
    case opHMoveTo: {
      const double dx = Pop();
      MoveTo(dx, 0);
      break;
    }
    case opRMoveTo: {
      const double dy = Pop();
      const double dx = Pop();
      MoveTo(dx, dy);
      break;
    }
    case opRLineTo: {
      const double dy = Pop();
      const double dx = Pop();
      Out().Add(TCharOp::coRLineTo, {dx, dy});
      break;
    }
    case opHLineTo: {
      const double dx = Pop();
      Out().Add(TCharOp::coRLineTo, {dx, 0});
      break;
    }
    case opVLineTo: {
      const double dy = Pop();
      Out().Add(TCharOp::coRLineTo, {0, dy});
      break;
    }
    case opRRCurveTo: {
      double a[6];
      for (int i = 5; i >= 0; --i) a[i] = Pop();
      Out().Add(TCharOp::coRRCurveTo, a, 6, TCharTag::ctRR);
      break;
    }
    case opVHCurveTo: {
      const double dx3 = Pop(), dy2 = Pop(), dx2 = Pop(), dy1 = Pop();
      Out().Add(TCharOp::coRRCurveTo, {0, dy1, dx2, dy2, dx3, 0}, TCharTag::ctVH);
      break;
    }
    case opHVCurveTo: {
      const double dy3 = Pop(), dy2 = Pop(), dx2 = Pop(), dx1 = Pop();
      Out().Add(TCharOp::coRRCurveTo, {dx1, 0, dx2, dy2, 0, dy3}, TCharTag::ctHV);
      break;
    }
    case opClosePath: Out().Add(TCharOp::coClosePath, {}); break;
    case opCallSubr: {
      const double number = Pop();
      if (FLevel >= size_t(kType1CharstringMaxNesting) || FLevel >= FBuffers.size()) break;
      if (!(number >= 0 && number < static_cast<double>(FFont.Subrs.size()))) break;
      const std::string_view subr = FFont.Subrs[static_cast<size_t>(number)];
      if (subr.empty()) break;
      const std::string_view program = Decrypt(subr, FLevel);
      if (FStopped) break;
      ++FLevel;
      Interpret(program, SubrDepth + 1, SeacDepth);
      --FLevel;
      break;
    }
    case opReturn: break;
    case opHsbw: {
      const double wx = Pop();
      const double sbx = Pop();
      Out().Add(TCharOp::coHsbw, {sbx, wx});
      break;
    }
    case opEndChar: Out().Add(TCharOp::coEndChar, {}); break;
    case opEscape: {
      if (Pos >= Program.size()) return;
      const int esc = static_cast<uint8_t>(Program[Pos++]);
      switch (esc) {
        case esDotSection: Out().Add(TCharOp::coDotSection, {}); break;
        case esVStem3: Out().Add(TCharOp::coVStem3, {}); break;
        case esHStem3: Out().Add(TCharOp::coHStem3, {}); break;
        case esSeac: Seac(SeacDepth); break;
        case esSbw: {
          const double wy = Pop(), wx = Pop(), sby = Pop(), sbx = Pop();
          Out().Add(TCharOp::coSbw, {sbx, sby, wx, wy});
          break;
        }
        case esDiv: {
          const double b = Pop();
          const double a = Pop();
          Out().PushNumber(b == 0 ? 0.0 : CharComputedValue(a / b));
          break;
        }
        case esCallOtherSubr: OtherSubr(); break;
        case esPop: {
          if (FResults.empty()) {
            Out().PushNumber(0);
          } else {
            Out().PushNumber(FResults.back());
            FResults.pop_back();
          }
          break;
        }
        case esSetCurrentPoint: {
          const double y = Pop();
          const double x = Pop();
          Out().Add(TCharOp::coSetCurrentPoint, {x, y});
          break;
        }
        default: break;
      }
      break;
    }
    default: break;
  }
}

void TType1CharstringInterpreter::OtherSubr() {
  const double number = Pop();
  Pop();  // the argument count
  if (number == 1) {
    FFlex = true;
    FFlexIndex = 0;
  } else if (number == 2) {
    if (FFlexIndex < 7) ++FFlexIndex;
  } else if (number == 0) {
    const double y = Pop();
    const double x = Pop();
    Pop();  // the flex depth
    if (FFlexIndex == 7) {
      double a[14];
      for (int i = 0; i < 7; ++i) {
        a[2 * i] = FFlexPoints[i][0];
        a[2 * i + 1] = FFlexPoints[i][1];
      }
      Out().Add(TCharOp::coFlex, a, 14);
      Spend(14);
    }
    FFlex = false;
    FFlexIndex = 0;
    FResults.push_back(y);
    FResults.push_back(x);
  } else if (number == 3) {
    FResults.push_back(3);
  }
}

void TType1CharstringInterpreter::Seac(int SeacDepth) {
  const double achar = Pop();
  const double bchar = Pop();
  const double ady = Pop();
  const double adx = Pop();
  const double asb = Pop();
  if (SeacDepth >= kCharstringMaxSeacDepth) return;
  const std::string_view baseName = StandardEncodingName(bchar);
  const std::string_view accentName = StandardEncodingName(achar);
  if (baseName.empty() || accentName.empty()) return;
  const auto component = [&](std::string_view Name) {
    const int glyph = FFont.FindGlyph(Name);
    if (glyph < 0 || FLevel >= size_t(kType1CharstringMaxNesting) || FLevel >= FBuffers.size()) return;
    const std::string_view program = Decrypt(FFont.CharString(glyph), FLevel);
    ++FLevel;
    Interpret(program, 0, SeacDepth + 1);
    --FLevel;
  };
  component(baseName);
  Out().Add(TCharOp::coSeac, {asb, adx, ady});
  component(accentName);
}

}  // namespace pdf
