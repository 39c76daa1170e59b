// The PostScript calculator function (type 4): a program in a small subset
// of PostScript ({ 1 exch sub }, { dup 0.5 gt { pop 1 } { 2 mul } ifelse })
// compiled once into a flat token array and run on an operand stack of
// doubles at each evaluation.
//
// Compilation: the program text (the function stream's data) loses leading
// whitespace and its outer "{", and everything from its last "}" on. The
// tokenizer splits at whitespace (NUL, TAB, LF, FF, CR, space) and at
// braces. A token not starting with a lower-case letter is a number; any
// other is an operator name. A block must be followed by "if" (one block) or
// "ifelse" (two blocks). An unknown name or a misplaced block ends
// compilation at once: what was compiled before runs. Texts longer than
// kMaxProgramText and blocks nested deeper than kMaxBlockDepth compile to
// nothing beyond that point in the same way.
//
// Evaluation: the inputs are pushed (the last on top), the tokens run, and
// the n outputs popped (the top is the last output; an empty stack gives 0),
// then clipped to the Range. Numbers are doubles; booleans are 1 and 0, and
// "if"/"ifelse" take only 1 as true. Integer operands are rounded to the
// nearest (ties to even). Angles are in degrees. Errors raise
// EPDFArithmeticError: div, idiv, mod by zero; sqrt of a negative number;
// ln, log of a number not above 0; an integer operand that is not a finite
// 32-bit value; more than kMaxStack entries on the stack. Operators that
// address entries below the bottom of the stack read them as 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/canvas/pdf_function.h"

namespace pdf {

enum class TPDFTokenType { psBool, psInt, psReal, psOperator, psBlock };

enum class TPDFOp {
  psOpAbs, psOpAdd, psOpAnd, psOpAtan, psOpBitshift, psOpCeiling, psOpCopy, psOpCos, psOpCvi, psOpCvr,
  psOpDiv, psOpDup, psOpEq, psOpExch, psOpExp, psOpFalse, psOpFloor, psOpGe, psOpGt, psOpIdiv,
  psOpIndex, psOpLe, psOpLn, psOpLog, psOpLt, psOpMod, psOpMul, psOpNe, psOpNeg, psOpNot,
  psOpOr, psOpPop, psOpRoll, psOpRound, psOpSin, psOpSqrt, psOpSub, psOpTrue, psOpTruncate, psOpXor,
  psOpIf, psOpIfelse, psOpReturn,
};

struct TPDFToken {
  TPDFTokenType ttype = TPDFTokenType::psReal;
  double real = 0;
  TPDFOp op = TPDFOp::psOpReturn;
  int blk = 0;
};

class TPDFType4Function final : public TPDFFunction {
 public:
  static constexpr size_t kMaxProgramText = 1 << 20;
  static constexpr int kMaxBlockDepth = 100;
  static constexpr size_t kMaxStack = 1000;

  // Compiles Program; a failed compilation keeps what was compiled before it.
  TPDFType4Function(TPDFDoubleArray Domain, TPDFDoubleArray Range, std::string_view Program);

  void RunFunction(std::span<const double> X, TPDFDoubleArray& Y) override;

  const std::vector<TPDFToken>& Tokens() const { return FTokens; }
  bool Compiled() const { return FCompiled; }
  // The operand stack as the last evaluation left it after the outputs were popped.
  const TPDFDoubleArray& Stack() const { return FStack; }

  // The operator of a name ("add" gives psOpAdd); false for an unknown name.
  static bool LookupOperator(std::string_view Name, TPDFOp& Op);

 private:
  class Compiler;

  void Run(size_t Index, int Depth);
  void Push(double v);
  double Pop();
  int32_t PopInt();
  double FromTop(size_t depth) const;  // 0 = top; 0 for entries below the bottom

  std::vector<TPDFToken> FTokens;
  TPDFDoubleArray FStack;
  bool FCompiled = false;
};

}  // namespace pdf
