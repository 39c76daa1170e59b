/*
 * Keeps one glyph's command list as two arrays: each command records where its arguments start and
 * how many there are in a shared argument vector. Add appends to both, Pop cuts the arguments back
 * to the removed command's start, and Append shifts the other list's starts. ToText writes each
 * command as its operator name, its arguments in parentheses and a tag suffix, and ToString joins
 * those lines. CharComputedValue rounds the interpreters' results.
 */
#include "pdf/fonts/charstring_commands.h"

#include <cmath>

#include "pdf/core/base/pdf_number_text.h"

namespace pdf {

namespace {

// Operator text for ToText; coNumber has none because a number is written as its value alone, and
// coUnknown's text is a prefix that ToText follows with the operator byte.
const char* OpName(TCharOp Op) {
  switch (Op) {
    case TCharOp::coNumber: return "";
    case TCharOp::coHsbw: return "hsbw";
    case TCharOp::coSbw: return "sbw";
    case TCharOp::coRMoveTo: return "rmoveto";
    case TCharOp::coRLineTo: return "rlineto";
    case TCharOp::coRRCurveTo: return "rrcurveto";
    case TCharOp::coClosePath: return "closepath";
    case TCharOp::coFlex: return "flex";
    case TCharOp::coT2Flex: return "t2flex";
    case TCharOp::coSetCurrentPoint: return "setcurrentpoint";
    case TCharOp::coSeac: return "seac";
    case TCharOp::coHStem: return "hstem";
    case TCharOp::coVStem: return "vstem";
    case TCharOp::coHStem3: return "hstem3";
    case TCharOp::coVStem3: return "vstem3";
    case TCharOp::coDotSection: return "dotsection";
    case TCharOp::coHintMask: return "hintmask";
    case TCharOp::coCntrMask: return "cntrmask";
    case TCharOp::coEndChar: return "endchar";
    case TCharOp::coUnknown: return "Unknown: ";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

// Suffix with its leading space; ctSpaced gives none because it only changes the argument
// separator.
const char* TagText(TCharTag Tag) {
  switch (Tag) {
    case TCharTag::ctNone: case TCharTag::ctSpaced: return "";
    case TCharTag::ctRR: return " rr";
    case TCharTag::ctVH: return " vh";
    case TCharTag::ctHV: return " hv";
    case TCharTag::ctVH1: return " vh1";
    case TCharTag::ctVH2: return " vh2";
    case TCharTag::ctVH3: return " vh3";
    case TCharTag::ctVH4: return " vh4";
    case TCharTag::ctVH5: return " vh5";
    case TCharTag::ctHV1: return " hv1";
    case TCharTag::ctHV2: return " hv2";
    case TCharTag::ctHV3: return " hv3";
    case TCharTag::ctHV4: return " hv4";
    case TCharTag::ctHV5: return " hv5";
    case TCharTag::ctVV: return " vv";
    case TCharTag::ctHH: return " hh";
    case TCharTag::ctLC: return " lc";
    case TCharTag::ctCL: return " cl";
  }
  return "";
}

// Commands written without parentheses.
bool IsBare(TCharOp Op) {
  return Op == TCharOp::coClosePath || Op == TCharOp::coHStem3 || Op == TCharOp::coVStem3 ||
         Op == TCharOp::coDotSection || Op == TCharOp::coEndChar;
}

}  // namespace

// Non-finite values become 0. Above 9e15 the scaled value is near 2^53, where a double holds no
// fraction, so the value is returned as it is. Otherwise, under the default rounding mode,
// 1.2345678 scales to 1234567.8, rounds to 1234568 and gives 1.234568.
double CharComputedValue(double Value) {
  if (!std::isfinite(Value)) return 0;
  const double scaled = Value * 1e6;
  if (std::fabs(scaled) > 9e15) return Value;
  return std::nearbyint(scaled) / 1e6;
}

// Entries are appended in order, so the last command's arguments end FArgs and truncating to its
// First removes exactly them: after PushNumber(3) and PushNumber(7), Pop returns 7 and leaves one
// argument.
double TCharCommandList::Pop() {
  if (FCommands.empty()) return 0;
  const TCharCommand last = FCommands.back();
  FCommands.pop_back();
  // A command or a multi-argument entry yields 0, but its arguments are still dropped.
  const double value = last.Op == TCharOp::coNumber && last.Count == 1 ? FArgs[last.First] : 0.0;
  FArgs.resize(last.First);
  return value;
}

void TCharCommandList::Add(TCharOp Op, const double* Args, size_t Count, TCharTag Tag) {
  TCharCommand command;
  command.Op = Op;
  command.Tag = Tag;
  // Arguments go to the end of the shared store, so First is its size before they are inserted.
  command.First = static_cast<uint32_t>(FArgs.size());
  command.Count = static_cast<uint32_t>(Count);
  FArgs.insert(FArgs.end(), Args, Args + Count);
  FCommands.push_back(command);
}

void TCharCommandList::Append(const TCharCommandList& Other) {
  // Other's First values count in its own store; with 5 arguments here, an appended command with
  // First 2 becomes First 7 and still points at its copied values.
  const uint32_t base = static_cast<uint32_t>(FArgs.size());
  FArgs.insert(FArgs.end(), Other.FArgs.begin(), Other.FArgs.end());
  for (TCharCommand command : Other.FCommands) {
    command.First += base;
    FCommands.push_back(command);
  }
}

std::vector<std::string> TCharCommandList::ToText() const {
  std::vector<std::string> lines;
  lines.reserve(FCommands.size());
  for (const TCharCommand& c : FCommands) {
    std::string line;
    if (c.Op == TCharOp::coNumber) {
      line = PDFFloatToStr(Arg(c, 0), 6);
    } else if (c.Op == TCharOp::coUnknown) {
      // The single argument is the operator byte, written with precision 0, so byte 15 gives
      // "Unknown: 15".
      line = std::string(OpName(c.Op)) + PDFFloatToStr(Arg(c, 0), 0);
    } else {
      line = OpName(c.Op);
      // Bare commands get no parentheses, so any arguments they carry do not appear in the text.
      if (!IsBare(c.Op)) {
        line += '(';
        for (uint32_t k = 0; k < c.Count; ++k) {
          // ctSpaced only widens the separator, giving "rmoveto(0, 40)" with no suffix.
          if (k > 0) line += c.Tag == TCharTag::ctSpaced ? ", " : ",";
          line += PDFFloatToStr(Arg(c, k), 6);
        }
        line += ')';
      }
      line += TagText(c.Tag);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string TCharCommandList::ToString() const {
  std::string text;
  for (const std::string& line : ToText()) {
    // The separator comes before every line but the first, so there is no trailing line feed and
    // an empty list gives an empty string.
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace pdf
