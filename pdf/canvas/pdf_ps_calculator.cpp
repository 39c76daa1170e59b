/*
 * Compiles a PostScript calculator program into a flat token array once, in the constructor, and
 * then interprets that array on a stack of doubles at each RunFunction call. The nested Compiler
 * class tokenizes the text and appends tokens to the function's FTokens. Each conditional becomes
 * a three-token header followed by its blocks, and every block ends in a return token. Run walks
 * the array from an index, recursing into blocks, and sends its stack traffic through Push, Pop
 * and PopInt. Push caps the stack size, and Pop and FromTop read missing entries as 0.
 */
#include "pdf/canvas/pdf_ps_calculator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "pdf/core/base/pdf_number_text.h"

namespace pdf {

namespace {

// Factors that convert between degrees and radians, used by sin, cos and atan.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// One entry of the name table that LookupOperator searches.
struct OpName {
  std::string_view name;
  TPDFOp op;
};

// Sorted by name for the binary search in LookupOperator.
constexpr OpName kOperators[] = {
    {"abs", TPDFOp::psOpAbs},       {"add", TPDFOp::psOpAdd},         {"and", TPDFOp::psOpAnd},
    {"atan", TPDFOp::psOpAtan},     {"bitshift", TPDFOp::psOpBitshift}, {"ceiling", TPDFOp::psOpCeiling},
    {"copy", TPDFOp::psOpCopy},     {"cos", TPDFOp::psOpCos},         {"cvi", TPDFOp::psOpCvi},
    {"cvr", TPDFOp::psOpCvr},       {"div", TPDFOp::psOpDiv},         {"dup", TPDFOp::psOpDup},
    {"eq", TPDFOp::psOpEq},         {"exch", TPDFOp::psOpExch},       {"exp", TPDFOp::psOpExp},
    {"false", TPDFOp::psOpFalse},   {"floor", TPDFOp::psOpFloor},     {"ge", TPDFOp::psOpGe},
    {"gt", TPDFOp::psOpGt},         {"idiv", TPDFOp::psOpIdiv},       {"if", TPDFOp::psOpIf},
    {"ifelse", TPDFOp::psOpIfelse}, {"index", TPDFOp::psOpIndex},     {"le", TPDFOp::psOpLe},
    {"ln", TPDFOp::psOpLn},         {"log", TPDFOp::psOpLog},         {"lt", TPDFOp::psOpLt},
    {"mod", TPDFOp::psOpMod},       {"mul", TPDFOp::psOpMul},         {"ne", TPDFOp::psOpNe},
    {"neg", TPDFOp::psOpNeg},       {"not", TPDFOp::psOpNot},         {"or", TPDFOp::psOpOr},
    {"pop", TPDFOp::psOpPop},       {"roll", TPDFOp::psOpRoll},       {"round", TPDFOp::psOpRound},
    {"sin", TPDFOp::psOpSin},       {"sqrt", TPDFOp::psOpSqrt},       {"sub", TPDFOp::psOpSub},
    {"true", TPDFOp::psOpTrue},     {"truncate", TPDFOp::psOpTruncate}, {"xor", TPDFOp::psOpXor},
};

bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Every arithmetic and stack-limit error goes through here, so RunFunction leaves by an exception
// with its stack in whatever state it reached.
[[noreturn]] void Fail(const char* what) { throw EPDFArithmeticError(what); }

// Only ttype and op are set; real and blk keep the TPDFToken defaults.
TPDFToken OperatorToken(TPDFOp op) {
  TPDFToken t;
  t.ttype = TPDFTokenType::psOperator;
  t.op = op;
  return t;
}

}  // namespace

// lower_bound gives the first entry not less than Name, so the name is known only when that entry
// matches exactly. For example, "ad" stops at "add" and is refused.
bool TPDFType4Function::LookupOperator(std::string_view Name, TPDFOp& Op) {
  auto it = std::lower_bound(std::begin(kOperators), std::end(kOperators), Name,
                             [](const OpName& a, std::string_view b) { return a.name < b; });
  if (it == std::end(kOperators) || it->name != Name) return false;
  Op = it->op;
  return true;
}

// ---- Compilation

class TPDFType4Function::Compiler {
 public:
  // The compiler writes straight into the caller's vector, so on a failed compilation the tokens
  // emitted so far stay behind.
  Compiler(std::string_view text, std::vector<TPDFToken>& tokens) : fText(text), fTokens(tokens) {}

  // One block up to its "}" (which adds a return token) or the end of the text.
  bool CompileBlock(int depth) {
    // A return value of true means the text ran out or a "}" closed the block; false means an
    // unknown name, a misplaced block or the depth limit.
    for (;;) {
      std::string_view tok = Next();
      if (tok.empty()) return true;
      if (tok == "}") {
        fTokens.push_back(OperatorToken(TPDFOp::psOpReturn));
        return true;
      }
      // A nested block compiles together with its trailing "if"/"ifelse" as a single construct.
      if (tok == "{") {
        if (!CompileConditional(depth)) return false;
        continue;
      }
      const char c = tok[0];
      // Any token whose first character is not a lower-case letter, such as "-2.5", ".5" or "3",
      // becomes a real constant.
      if (c < 'a' || c > 'z') {
        TPDFToken t;
        t.ttype = TPDFTokenType::psReal;
        t.real = FastStrToFloat(tok);
        fTokens.push_back(t);
        continue;
      }
      TPDFOp op;
      // "if" and "ifelse" stand only after their blocks.
      if (!LookupOperator(tok, op) || op == TPDFOp::psOpIf || op == TPDFOp::psOpIfelse) return false;
      fTokens.push_back(OperatorToken(op));
    }
  }

 private:
  // After a "{": the block, an optional second block and the "if"/"ifelse".
  bool CompileConditional(int depth) {
    // With kMaxBlockDepth at 100, the 100th nested "{" still compiles, and the one after it fails.
    if (depth + 1 > kMaxBlockDepth) return false;
    // The header's three slots are: h holds the operator, h+1 the start of the else block, and h+2
    // the index just past the construct.
    const size_t h = fTokens.size();
    // The header ends a run until it is filled in, so a program whose
    // compilation failed inside the construct stops there.
    fTokens.insert(fTokens.end(), 3, OperatorToken(TPDFOp::psOpReturn));
    // The then-block begins at h+3, which is where Run enters it.
    if (!CompileBlock(depth + 1)) return false;
    std::string_view tok = Next();
    // A second "{" right after the first block makes this an ifelse.
    if (tok == "{") {
      const size_t second = fTokens.size();
      if (!CompileBlock(depth + 1)) return false;
      if (Next() != "ifelse") return false;
      // For "{ 1 { 2 } { 3 } ifelse 4 }", h is 1, the second block starts at 6, and the construct
      // ends at 8, where the 4 sits.
      fTokens[h] = OperatorToken(TPDFOp::psOpIfelse);
      fTokens[h + 1].ttype = TPDFTokenType::psBlock;
      fTokens[h + 1].blk = static_cast<int>(second);
    } else {
      // A single block needs exactly "if"; any other token, including the end of the text, fails.
      if (tok != "if") return false;
      fTokens[h] = OperatorToken(TPDFOp::psOpIf);
    }
    // Run resumes here once the chosen block returns, or at once when an "if" condition is false.
    fTokens[h + 2].ttype = TPDFTokenType::psBlock;
    fTokens[h + 2].blk = static_cast<int>(fTokens.size());
    return true;
  }

  // Returns an empty view at the end of the text, which CompileBlock treats as the normal end.
  std::string_view Next() {
    while (fPos < fText.size() && IsWhite(fText[fPos])) ++fPos;
    if (fPos >= fText.size()) return {};
    const size_t start = fPos;
    // Each brace is its own token, so "{2}" splits into "{", "2" and "}".
    if (fText[fPos] == '{' || fText[fPos] == '}') return fText.substr(fPos++, 1);
    while (fPos < fText.size() && !IsWhite(fText[fPos]) && fText[fPos] != '{' && fText[fPos] != '}') ++fPos;
    return fText.substr(start, fPos - start);
  }

  std::string_view fText;
  size_t fPos = 0;
  std::vector<TPDFToken>& fTokens;
};

// With the outer braces stripped, what remains compiles as the top-level block at depth 0.
TPDFType4Function::TPDFType4Function(TPDFDoubleArray Domain, TPDFDoubleArray Range, std::string_view Program)
    : TPDFFunction(4, std::move(Domain), std::move(Range)) {
  // Text that is too long leaves FTokens empty and FCompiled false, so a run does nothing and
  // every output pops as 0.
  if (Program.size() > kMaxProgramText) return;
  // Whitespace before the outer brace is skipped, so a stream that starts
  // with a line break still loses its "{".
  size_t first = 0;
  while (first < Program.size() && IsWhite(Program[first])) ++first;
  std::string_view text = Program.substr(first);
  // Only one leading "{" is removed, and only when it is the first non-whitespace character.
  if (!text.empty() && text.front() == '{') text.remove_prefix(1);
  // Cutting at the last "}" drops that brace and everything after it, so text trailing the program
  // is never tokenized.
  const size_t last = text.rfind('}');
  if (last != std::string_view::npos)
    text = text.substr(0, last);
  else if (!text.empty())
    text.remove_suffix(1);
  Compiler compiler(text, FTokens);
  FCompiled = compiler.CompileBlock(0);
  // On failure a final return token is appended after whatever was compiled.
  if (!FCompiled) FTokens.push_back(OperatorToken(TPDFOp::psOpReturn));
}

// ---- Evaluation

void TPDFType4Function::Push(double v) {
  // Every push goes through this check, so the stack never holds more than kMaxStack entries.
  if (FStack.size() >= kMaxStack) Fail("Stack overflow");
  FStack.push_back(v);
}

double TPDFType4Function::Pop() {
  // Popping an empty stack yields 0 and is not an error.
  if (FStack.empty()) return 0;
  const double v = FStack.back();
  FStack.pop_back();
  return v;
}

int32_t TPDFType4Function::PopInt() {
  // nearbyint rounds in the current rounding mode, so under the default mode 2.5 gives 2 and 3.5
  // gives 4.
  const double r = std::nearbyint(Pop());
  // The negated form also catches NaN and infinities, since every comparison with NaN is false.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) Fail("Integer overflow");
  return static_cast<int32_t>(r);
}

double TPDFType4Function::FromTop(size_t depth) const {
  // With a stack of {7}, FromTop(0) is 7 and FromTop(1) is 0.
  return depth < FStack.size() ? FStack[FStack.size() - 1 - depth] : 0.0;
}

void TPDFType4Function::RunFunction(std::span<const double> X, TPDFDoubleArray& Y) {
  FStack.clear();
  // Inputs beyond X.size() are pushed as 0, so every program starts with FInputValueCount entries.
  for (int i = 0; i < FInputValueCount; ++i) Push(static_cast<size_t>(i) < X.size() ? X[i] : 0.0);
  Run(0, 0);
  Y.resize(static_cast<size_t>(FOutputValueCount));
  // Popping from the last output backwards gives the top of the stack to the last output. A stack
  // of {2, 3} with two outputs gives Y = {2, 3}.
  for (size_t k = Y.size(); k-- > 0;) Y[k] = Pop();
  ClipToRange(Y);
}

void TPDFType4Function::Run(size_t Index, int Depth) {
  // The compiler already limits nesting to kMaxBlockDepth, so this bounds the recursion even on a
  // token array built some other way.
  if (Depth > kMaxBlockDepth) return;
  while (Index < FTokens.size()) {
    const TPDFToken& t = FTokens[Index];
    if (t.ttype == TPDFTokenType::psReal) {
      Push(t.real);
      ++Index;
      continue;
    }
    // A psBlock token reached in sequence stops the run in the same way a return does.
    if (t.ttype != TPDFTokenType::psOperator) return;
    double x, y;
    int32_t a, b;
    switch (t.op) {
      case TPDFOp::psOpReturn: return;
      case TPDFOp::psOpIf: {
        // Only a value that rounds to 1 is true, so 0.7 runs the block while 2 does not.
        const bool c = std::nearbyint(Pop()) == 1.0;
        if (c) Run(Index + 3, Depth + 1);
        // The index jumps past the construct whether or not the block ran, which skips its body
        // and its final return.
        Index = static_cast<size_t>(FTokens[Index + 2].blk);
        continue;
      }
      case TPDFOp::psOpIfelse: {
        const bool c = std::nearbyint(Pop()) == 1.0;
        const size_t h = Index;
        // The then-block starts right after the three-token header, and the else block starts at
        // the index stored in slot h+1.
        Run(c ? h + 3 : static_cast<size_t>(FTokens[h + 1].blk), Depth + 1);
        Index = static_cast<size_t>(FTokens[h + 2].blk);
        continue;
      }
      case TPDFOp::psOpAbs: Push(std::fabs(Pop())); break;
      case TPDFOp::psOpNeg: Push(-Pop()); break;
      case TPDFOp::psOpAdd: y = Pop(); x = Pop(); Push(x + y); break;
      case TPDFOp::psOpSub: y = Pop(); x = Pop(); Push(x - y); break;
      case TPDFOp::psOpMul: y = Pop(); x = Pop(); Push(x * y); break;
      case TPDFOp::psOpDiv:
        y = Pop(); x = Pop();
        if (y == 0) Fail("Division by zero");
        Push(x / y);
        break;
      case TPDFOp::psOpIdiv:
        b = PopInt(); a = PopInt();
        if (b == 0) Fail("Division by zero");
        // Widening to 64 bits lets -2147483648 -1 idiv give 2147483648 without overflow. The
        // quotient truncates toward zero, so 7 -2 idiv gives -3.
        Push(static_cast<double>(int64_t{a} / int64_t{b}));
        break;
      case TPDFOp::psOpMod:
        b = PopInt(); a = PopInt();
        if (b == 0) Fail("Division by zero");
        // The C++ remainder takes the sign of the dividend: 7 -2 mod gives 1 and -7 2 mod gives
        // -1.
        Push(static_cast<double>(int64_t{a} % int64_t{b}));
        break;
      case TPDFOp::psOpCeiling: Push(std::ceil(Pop())); break;
      case TPDFOp::psOpFloor: Push(std::floor(Pop())); break;
      // Ties go to even under the default rounding mode, so 2.5 round gives 2.
      case TPDFOp::psOpRound: Push(std::nearbyint(Pop())); break;
      case TPDFOp::psOpTruncate: Push(std::trunc(Pop())); break;
      case TPDFOp::psOpSqrt:
        x = Pop();
        if (x < 0) Fail("Invalid floating point operation");
        Push(std::sqrt(x));
        break;
      case TPDFOp::psOpSin: Push(std::sin(Pop() * kDegToRad)); break;
      case TPDFOp::psOpCos: Push(std::cos(Pop() * kDegToRad)); break;
      case TPDFOp::psOpAtan: {
        y = Pop(); x = Pop();
        // The first operand is the numerator, so 3 4 atan gives about 36.87, and -1 -1 atan gives
        // -135, which is then moved to 225.
        double angle = std::atan2(x, y) * kRadToDeg;
        // This keeps the result in [0, 360).
        if (angle < 0) angle += 360;
        Push(angle);
        break;
      }
      case TPDFOp::psOpExp: y = Pop(); x = Pop(); Push(std::pow(x, y)); break;
      case TPDFOp::psOpLn:
      case TPDFOp::psOpLog:
        x = Pop();
        if (!(x > 0)) Fail("Invalid floating point operation");
        Push(t.op == TPDFOp::psOpLn ? std::log(x) : std::log10(x));
        break;
      // cvi rounds to the nearest integer as PopInt does rather than truncating, so 2.5 cvi gives
      // 2.
      case TPDFOp::psOpCvi: Push(PopInt()); break;
      // The stack already holds only doubles, so the value stays where it is.
      case TPDFOp::psOpCvr: break;
      case TPDFOp::psOpEq: y = Pop(); x = Pop(); Push(x == y ? 1 : 0); break;
      case TPDFOp::psOpNe: y = Pop(); x = Pop(); Push(x != y ? 1 : 0); break;
      case TPDFOp::psOpGt: y = Pop(); x = Pop(); Push(x > y ? 1 : 0); break;
      case TPDFOp::psOpGe: y = Pop(); x = Pop(); Push(x >= y ? 1 : 0); break;
      case TPDFOp::psOpLt: y = Pop(); x = Pop(); Push(x < y ? 1 : 0); break;
      case TPDFOp::psOpLe: y = Pop(); x = Pop(); Push(x <= y ? 1 : 0); break;
      case TPDFOp::psOpAnd: b = PopInt(); a = PopInt(); Push(a & b); break;
      case TPDFOp::psOpOr: b = PopInt(); a = PopInt(); Push(a | b); break;
      case TPDFOp::psOpXor: b = PopInt(); a = PopInt(); Push(a ^ b); break;
      case TPDFOp::psOpNot: Push(~PopInt()); break;
      case TPDFOp::psOpBitshift: {
        b = PopInt(); a = PopInt();
        // Working on the unsigned bit pattern makes the right shift logical: -1 -1 bitshift gives
        // 2147483647.
        const uint32_t u = static_cast<uint32_t>(a);
        uint32_t r = 0;
        // A shift of 32 or more in either direction gives 0.
        if (b >= 0 && b < 32) r = u << b;
        else if (b < 0 && b > -32) r = u >> -b;
        Push(static_cast<int32_t>(r));
        break;
      }
      case TPDFOp::psOpTrue: Push(1); break;
      case TPDFOp::psOpFalse: Push(0); break;
      case TPDFOp::psOpPop: Pop(); break;
      case TPDFOp::psOpExch: y = Pop(); x = Pop(); Push(y); Push(x); break;
      case TPDFOp::psOpDup: Push(FromTop(0)); break;
      case TPDFOp::psOpCopy: {
        const int32_t c = PopInt();
        if (c <= 0) break;
        // The whole copy is checked before anything is pushed, so a large count fails at once
        // instead of partway through. Push keeps the size at or below kMaxStack, so the
        // subtraction cannot wrap.
        if (static_cast<size_t>(c) > kMaxStack - FStack.size()) Fail("Stack overflow");
        // Each push moves the source one place deeper, so the same depth c-1 walks the copied
        // range in order: 1 2 3 with a count of 2 gives 1 2 3 2 3.
        for (int32_t i = 0; i < c; ++i) Push(FromTop(static_cast<size_t>(c - 1)));
        break;
      }
      case TPDFOp::psOpIndex: {
        const int32_t c = PopInt();
        // A negative index pushes 0.
        Push(c < 0 ? 0.0 : FromTop(static_cast<size_t>(c)));
        break;
      }
      case TPDFOp::psOpRoll: {
        const int32_t j = PopInt();
        const int32_t c = PopInt();
        if (c <= 0) break;
        if (static_cast<size_t>(c) > kMaxStack) Fail("Stack overflow");
        // Entries the stack does not hold read as 0.
        if (static_cast<size_t>(c) > FStack.size()) FStack.insert(FStack.begin(), c - FStack.size(), 0.0);
        // For j = 2000000000 and c = 3 the shift is 2, and for j = -1 it is also 2.
        const int64_t shift = ((int64_t{j} % c) + c) % c;  // positive: toward the top
        auto first = FStack.end() - c;
        // Rotating the last shift entries to the front of the top c entries moves them toward the
        // bottom. 1 2 3 with a count of 3 and a shift of 1 gives 3 1 2.
        std::rotate(first, FStack.end() - shift, FStack.end());
        break;
      }
    }
    // Operators leave the switch through break and advance here; if, ifelse and return set the
    // index or leave on their own.
    ++Index;
  }
}

}  // namespace pdf
