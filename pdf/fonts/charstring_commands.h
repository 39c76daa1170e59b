#pragma once
// The command list that the charstring interpreters write for one glyph: the
// outline, hints and left-over operands in the order produced. The outline
// builder (charstring_outline.h) turns it into a shape; ToText gives each
// entry as its text line, e.g. "hsbw(50,600)", "rrcurveto(0,10,5,5,10,0) vh"
// or a left-over number "-12".
//
// The Type 1 interpreter uses the list itself as its operand stack: numbers
// are pushed at the end and popped from the end, where popping a command
// removes it and yields 0 (the value its text reads as).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pdf {

enum class TCharOp : uint8_t {
  coNumber,
  coHsbw,             // sbx, wx
  coSbw,              // sbx, sby, wx, wy
  coRMoveTo,          // dx, dy
  coRLineTo,          // dx, dy
  coRRCurveTo,        // dx1, dy1, dx2, dy2, dx3, dy3
  coClosePath,
  coFlex,             // seven relative points of a Type 1 flex
  coT2Flex,           // six relative points and the flex depth
  coSetCurrentPoint,  // x, y
  coSeac,             // asb, adx, ady
  coHStem,
  coVStem,
  coHStem3,
  coVStem3,
  coDotSection,
  coHintMask,         // one flag per declared hint
  coCntrMask,
  coEndChar,
  coUnknown           // the operator byte
};

// The tag written after a curve or line, naming the operator it came from.
enum class TCharTag : uint8_t {
  ctNone, ctRR, ctVH, ctHV, ctVH1, ctVH2, ctVH3, ctVH4, ctVH5, ctHV1, ctHV2, ctHV3, ctHV4, ctHV5,
  ctVV, ctHH, ctLC, ctCL,
  ctSpaced  // rmoveto(0, dy) of a Type 2 vmoveto
};

struct TCharCommand {
  TCharOp Op = TCharOp::coNumber;
  TCharTag Tag = TCharTag::ctNone;
  uint32_t First = 0;  // first argument in the list's argument store
  uint32_t Count = 0;
};

class TCharCommandList {
 public:
  void Clear() {
    FCommands.clear();
    FArgs.clear();
  }
  bool Empty() const { return FCommands.empty(); }
  size_t Size() const { return FCommands.size(); }
  const TCharCommand& operator[](size_t Index) const { return FCommands[Index]; }
  // Argument K of a command; 0 beyond its arguments.
  double Arg(const TCharCommand& Command, uint32_t K) const {
    return K < Command.Count ? FArgs[Command.First + K] : 0.0;
  }
  size_t ArgumentCount() const { return FArgs.size(); }

  void PushNumber(double Value) { Add(TCharOp::coNumber, &Value, 1); }
  // Removes the last entry: a number gives its value, a command 0, an empty list 0.
  double Pop();
  // Appends a command with its arguments.
  void Add(TCharOp Op, const double* Args, size_t Count, TCharTag Tag = TCharTag::ctNone);
  void Add(TCharOp Op, std::initializer_list<double> Args, TCharTag Tag = TCharTag::ctNone) {
    Add(Op, Args.begin(), Args.size(), Tag);
  }
  void Append(const TCharCommandList& Other);

  // One text line per entry.
  std::vector<std::string> ToText() const;
  // The lines joined with line feeds.
  std::string ToString() const;

  // Approximate heap bytes held.
  size_t MemoryBytes() const {
    return FCommands.capacity() * sizeof(TCharCommand) + FArgs.capacity() * sizeof(double);
  }

 private:
  std::vector<TCharCommand> FCommands;
  std::vector<double> FArgs;
};

// A computed value as the interpreters keep it: rounded to six decimals
// (halves to even), the precision of its text form.
double CharComputedValue(double Value);

}  // namespace pdf
