#pragma once
// The Type 1 charstring interpreter: runs a glyph's encrypted charstring,
// with its subroutines, flex and seac components, and writes the glyph's
// command list.

#include <string>
#include <string_view>
#include <vector>

#include "pdf/fonts/charstring_commands.h"

namespace pdf {

class TCharstringFont;

class TType1CharstringInterpreter {
 public:
  explicit TType1CharstringInterpreter(const TCharstringFont& Font) : FFont(Font) {}

  // Empties the list and interprets the glyph at position Glyph of the font;
  // false when it has no charstring (or an empty one after decryption).
  bool Run(int Glyph, TCharCommandList& Out);

 private:
  // The charstring decrypted (key 4330, LenIV bytes dropped) into the
  // buffer of the nesting level.
  std::string_view Decrypt(std::string_view Bytes, size_t Level);
  void Interpret(std::string_view Program, int SubrDepth, int SeacDepth);
  void Operator(int Op, const std::string_view& Program, size_t& Pos, int SubrDepth, int SeacDepth);
  void OtherSubr();
  void Seac(int SeacDepth);
  void MoveTo(double Dx, double Dy);
  double Pop() { return FOutput->Pop(); }
  bool Spend(int64_t Units);

  const TCharstringFont& FFont;
  TCharCommandList* FOutput = nullptr;
  TCharCommandList& Out() { return *FOutput; }
  std::vector<std::string> FBuffers;  // one decryption buffer per nesting level
  size_t FLevel = 0;
  std::vector<double> FResults;       // results of other-subroutine calls
  bool FFlex = false;
  int FFlexIndex = 0;
  double FFlexPoints[7][2] = {};
  int64_t FWork = 0;
  bool FStopped = false;
};

}  // namespace pdf
