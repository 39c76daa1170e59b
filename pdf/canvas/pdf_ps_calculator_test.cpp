/*
 * Checks the calculator through its public results: the stacks and outputs left by short programs,
 * each operator's rounding and sign rules, the errors that raise EPDFArithmeticError, the bounds
 * on stack growth and nesting, the prefix that still runs after a failed compilation, and the
 * exact token layout of an ifelse.
 */
#include "pdf/canvas/pdf_ps_calculator.h"

#include <gtest/gtest.h>

#include <string>

namespace pdf {
namespace {

// Runs a program without inputs and returns the stack it leaves.
TPDFDoubleArray StackOf(const std::string& program) {
  // With an empty Domain and Range the function takes no inputs and yields no outputs, so the
  // whole stack stays behind for inspection.
  TPDFType4Function f({}, {}, program);
  TPDFDoubleArray y;
  f.RunFunction({}, y);
  EXPECT_TRUE(y.empty());
  return f.Stack();
}

double Eval1(TPDFType4Function& f, double x) {
  TPDFDoubleArray y;
  f.RunFunction(std::span<const double>(&x, 1), y);
  EXPECT_EQ(y.size(), 1u);
  // -999 is returned only after the size check above has already failed.
  return y.empty() ? -999 : y[0];
}

TEST(PSCalculator, TintTransformsWithRange) {
  TPDFType4Function invert({0, 1}, {0, 1}, "{ 1 exch sub }");
  EXPECT_TRUE(invert.Compiled());
  // 1 exch sub computes 1 - x, so 0.25 gives 0.75.
  EXPECT_DOUBLE_EQ(Eval1(invert, 0.25), 0.75);

  TPDFType4Function cond({0, 1}, {0, 1}, "{ dup 0.5 gt { pop 1 } { 2 mul } ifelse }");
  // 0.75 > 0.5 takes the first block, which replaces the value with 1; 0.25 takes the second block
  // and doubles it to 0.5.
  EXPECT_DOUBLE_EQ(Eval1(cond, 0.75), 1);
  EXPECT_DOUBLE_EQ(Eval1(cond, 0.25), 0.5);

  // Outputs are clipped to the range.
  TPDFType4Function big({0, 1}, {0, 1}, "{ 10 mul }");
  // 0.5 * 10 is 5, which the range [0, 1] clips to 1.
  EXPECT_DOUBLE_EQ(Eval1(big, 0.5), 1);
}

TEST(PSCalculator, OperatorTable) {
  struct Case {
    const char* program;
    TPDFDoubleArray stack;
  };
  // Each program runs with no inputs, and its whole remaining stack is compared bottom first.
  const Case cases[] = {
      {"{ 2.5 round }", {2}},
      {"{ 3.5 round }", {4}},
      {"{ 2.5 cvi }", {2}},
      {"{ -2.7 truncate }", {-2}},
      {"{ -2.5 ceiling -2.5 floor }", {-2, -3}},
      {"{ 7 -2 idiv }", {-3}},
      {"{ 7 -2 mod }", {1}},
      {"{ -7 2 mod }", {-1}},
      {"{ 8 1 bitshift }", {16}},
      {"{ 8 -1 bitshift }", {4}},
      {"{ 1 40 bitshift 1 -40 bitshift }", {0, 0}},
      {"{ -1 -1 bitshift }", {2147483647}},
      {"{ false not { 1 } { 0 } ifelse }", {0}},
      {"{ true { 5 } if }", {5}},
      {"{ 0 { 5 } if 6 }", {6}},
      {"{ 1 2 3 3 1 roll }", {3, 1, 2}},
      {"{ 1 2 3 3 -1 roll }", {2, 3, 1}},
      {"{ 1 2 3 3 2000000000 roll }", {2, 3, 1}},
      {"{ 1 2 3 2 copy }", {1, 2, 3, 2, 3}},
      {"{ 1 2 3 1 index }", {1, 2, 3, 2}},
      {"{ 1 2 exch 5 dup pop }", {2, 1, 5}},
      {"{ 5 3 and 5 3 or 5 3 xor }", {1, 7, 6}},
      {"{ 1 2 eq 1 1 eq 1 2 ne 2 1 gt 1 1 ge 1 2 lt 2 2 le }", {0, 1, 1, 1, 1, 1, 1}},
      {"{ 2 10 exp 100 log 4 sqrt -3 abs 3 neg }", {1024, 2, 2, 3, -3}},
      {"{ 1 { 1 { 7 } { 8 } ifelse } { 9 } ifelse 10 }", {7, 10}},
      // Missing entries below the bottom of the stack read as 0.
      {"{ dup }", {0}},
      {"{ 4 2 copy }", {4, 0, 4}},
      {"{ 9 5 index }", {9, 0}},
      {"{ 7 3 1 roll }", {7, 0, 0}},
      // Leading whitespace before the outer brace does not keep the brace.
      {"\r\n { 1 2 exch }", {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // The trace names the failing program, because the expectations run inside a loop.
    TPDFDoubleArray got = StackOf(c.program);
    ASSERT_EQ(got.size(), c.stack.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.stack[i]) << i;
  }
}

TEST(PSCalculator, TrigonometryInDegrees) {
  TPDFDoubleArray s = StackOf("{ 3 4 atan -1 -1 atan 90 sin 180 cos }");
  ASSERT_EQ(s.size(), 4u);
  // The value is atan2(3, 4) in degrees.
  EXPECT_NEAR(s[0], 36.8699, 1e-4);
  EXPECT_NEAR(s[1], 225, 1e-9);
  EXPECT_NEAR(s[2], 1, 1e-12);
  EXPECT_NEAR(s[3], -1, 1e-12);
}

TEST(PSCalculator, ArithmeticErrorsRaise) {
  // The mul chain gives 1e15, which cvi cannot fit in 32 bits. "1 2000 copy" asks for 2000 entries
  // when only 999 remain, and "1 0 0 div cvi" fails at the div before cvi runs.
  for (const char* program : {"{ 1 0 div }", "{ 1 0 idiv }", "{ 1 0 mod }", "{ -1 sqrt }", "{ 0 ln }", "{ -1 log }",
                              "{ 100000 100000 mul 100000 mul cvi }", "{ 1 0 div }", "{ 3000000000 1 and }", "{ 1 2000 copy }",
                              "{ 1 0 0 div cvi }"}) {
    SCOPED_TRACE(program);
    TPDFType4Function f({}, {}, program);
    TPDFDoubleArray y;
    EXPECT_THROW(f.RunFunction({}, y), EPDFArithmeticError);
  }
}

TEST(PSCalculator, StackGrowthIsBounded) {
  // Each "copy" doubles the stack: without a cap 30 of them would ask for
  // 2^30 entries.
  std::string program = "{ 1";
  // Before copy number i the stack holds 2^i entries, so the copy with a count of 512 is the first
  // that would pass kMaxStack and throw.
  for (int i = 0, size = 1; i < 30; ++i, size *= 2) program += " " + std::to_string(size) + " copy";
  program += " }";
  TPDFType4Function f({}, {}, program);
  TPDFDoubleArray y;
  EXPECT_THROW(f.RunFunction({}, y), EPDFArithmeticError);
  // The function stays usable.
  TPDFType4Function g({0, 1}, {0, 1}, "{ 2 div }");
  EXPECT_DOUBLE_EQ(Eval1(g, 1), 0.5);
}

TEST(PSCalculator, CompilationFailuresKeepWhatCameBefore) {
  struct Case {
    const char* program;
    TPDFDoubleArray stack;
  };
  const Case cases[] = {
      {"{ 1 2 foo 3 }", {1, 2}},              // unknown operator
      {"{ 1 { 2 } 3 }", {1}},                 // block not followed by if
      {"{ 1 { 2 } { 3 } if 4 }", {1}},        // two blocks and if
      {"{ 1 { 2 } ifelse 4 }", {1}},          // one block and ifelse
      {"{ 1 2 if }", {1, 2}},                 // bare if
      {"{ 1 { 2 }", {1}},                     // block at the end of the text
      {"", {}},
      {"}", {}},
      {"{", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TPDFType4Function f({}, {}, c.program);
    TPDFDoubleArray y;
    // With no outputs, nothing is popped, so Stack() shows exactly what the compiled prefix
    // pushed.
    f.RunFunction({}, y);
    ASSERT_EQ(f.Stack().size(), c.stack.size());
    for (size_t i = 0; i < c.stack.size(); ++i) EXPECT_DOUBLE_EQ(f.Stack()[i], c.stack[i]);
  }
}

TEST(PSCalculator, DeepNestingIsRefused) {
  std::string program = "{ ";
  // Compilation fails at nesting level 101, so the header of that construct stops the run there.
  for (int i = 0; i < 5000; ++i) program += "1 { ";
  for (int i = 0; i < 5000; ++i) program += "} if ";
  program += "}";
  TPDFType4Function f({}, {}, program);
  EXPECT_FALSE(f.Compiled());
  TPDFDoubleArray y;
  f.RunFunction({}, y);  // runs the part before the limit without trouble

  std::string ok = "{ ";
  // Fifty levels stay under kMaxBlockDepth, so every "1 { ... } if" runs its block and 42 is
  // pushed at the innermost level.
  for (int i = 0; i < 50; ++i) ok += "1 { ";
  ok += "42 ";
  for (int i = 0; i < 50; ++i) ok += "} if ";
  ok += "}";
  TPDFDoubleArray s = StackOf(ok);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0], 42);
}

TEST(PSCalculator, OutputsFromTheStack) {
  // Two outputs: the top of the stack is the last one; missing ones are 0.
  TPDFType4Function f({0, 1}, {0, 10, 0, 10}, "{ 3 }");
  double x = 2;
  TPDFDoubleArray y;
  f.RunFunction(std::span<const double>(&x, 1), y);
  ASSERT_EQ(y.size(), 2u);
  // The input 2 stays beneath the 3 that the program pushes, so the first output gets the lower
  // entry.
  EXPECT_EQ(y[0], 2);
  EXPECT_EQ(y[1], 3);
  TPDFType4Function g({0, 1}, {0, 10, 0, 10, 0, 10}, "{ pop }");
  g.RunFunction(std::span<const double>(&x, 1), y);
  // pop removes the only entry, so all three outputs pop from an empty stack as 0.
  EXPECT_EQ(y, (TPDFDoubleArray{0, 0, 0}));
  // No Range: no outputs.
  TPDFType4Function h({0, 1}, {}, "{ 1 }");
  h.RunFunction(std::span<const double>(&x, 1), y);
  EXPECT_TRUE(y.empty());
}

TEST(PSCalculator, CompiledLayoutOfConditionals) {
  TPDFType4Function f({}, {}, "{ 1 { 2 } { 3 } ifelse 4 }");
  const auto& t = f.Tokens();
  // The layout is: 0 the constant 1, 1 to 3 the header, 4 and 5 the then-block and its return, 6
  // and 7 the else block and its return, and 8 the constant 4.
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[1].op, TPDFOp::psOpIfelse);
  EXPECT_EQ(t[2].blk, 6);  // second block
  EXPECT_EQ(t[3].blk, 8);  // past the construct
  EXPECT_EQ(t[5].op, TPDFOp::psOpReturn);
  EXPECT_EQ(t[8].real, 4);
}

}  // namespace
}  // namespace pdf
