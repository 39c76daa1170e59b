#pragma once
// The Type 2 charstring interpreter (CFF and OpenType-CFF fonts): runs a
// glyph's charstring with its local and global subroutines, hint masks,
// flex, arithmetic and the accented-glyph form of endchar, and writes the
// glyph's command list. The advance width is read and dropped.

#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/fonts/charstring_commands.h"

namespace pdf {

class TCharstringFont;
class TCharstringList;

class TType2CharstringInterpreter {
 public:
  explicit TType2CharstringInterpreter(const TCharstringFont& Font) : FFont(Font) {}

  // Empties the list, appends "hsbw(0,0)" and interprets the glyph at
  // position Glyph; false when it has no charstring.
  bool Run(int Glyph, TCharCommandList& Out);

 private:
  struct THintState {
    bool FirstClear = true;  // the width operand may still come
    int HintCount = 0;       // stem hints declared so far
  };

  // Interprets one glyph (Subr false) or subroutine; true when endchar ended it.
  bool Interpret(std::string_view Program, bool Subr, int SubrDepth, int SeacDepth, THintState& Hints);
  bool Operator(int Op, std::string_view Program, size_t& Pos, int SubrDepth, int SeacDepth, THintState& Hints);
  void Escape(int Op);
  void Stems(TCharOp Op, THintState& Hints);
  void Mask(TCharOp Op, bool AtLeastOneByte, std::string_view Program, size_t& Pos, THintState& Hints);
  void CallSubr(const TCharstringList& Subrs, int SubrDepth, int SeacDepth, THintState& Hints,
                bool& Ended);
  void Curves(bool VerticalStart);
  void Seac(int SeacDepth);
  // Drops the bottom operand as the advance width when Hints still expects
  // one and the count is odd (Odd true) or even (Odd false).
  void TakeWidth(THintState& Hints, bool Odd);

  double Operand(size_t Index) const { return Index < FStack.size() ? FStack[Index] : 0.0; }
  double PopTop();
  void Push(double Value) { FStack.push_back(Value); }
  void Emit(TCharOp Op, std::initializer_list<double> Args, TCharTag Tag = TCharTag::ctNone);
  bool Spend(int64_t Units);
  double Random();

  const TCharstringFont& FFont;
  TCharCommandList* FOutput = nullptr;
  TCharCommandList& Out() { return *FOutput; }
  int FFontDict = -1;
  std::vector<double> FStack;
  double FTransient[33] = {};
  int64_t FWork = 0;
  bool FStopped = false;
  uint32_t FRandom = 0x9E3779B9u;
};

}  // namespace pdf
