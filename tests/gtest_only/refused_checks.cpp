// Must not compile with the flags of any test program: the build check
// "test_programs.qtest_checks_refused" compiles it with each program's
// command line and expects every QtTest check below to be refused.
#if __has_include(<QTest>)
#include <QTest>
#endif
#include <gtest/gtest.h>

TEST(RefusedChecks, QtTestChecksDoNotCompile) {
  QVERIFY(true);
  QVERIFY2(true, "x");
  QCOMPARE(1, 1);
  QTRY_VERIFY(true);
  QTRY_VERIFY_WITH_TIMEOUT(true, 10);
  QTRY_COMPARE(1, 1);
  QTRY_COMPARE_WITH_TIMEOUT(1, 1, 10);
  QFAIL("x");
  QSKIP("x");
  QEXPECT_FAIL("", "x", Continue);
}
