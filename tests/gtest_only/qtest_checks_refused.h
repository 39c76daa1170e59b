// Included first into every source of the test programs (by the build, on
// the compiler's command line or in their precompiled headers). The test
// programs check with GoogleTest only: QtTest's checks and waits report to
// QtTest's own log and return, so inside a GoogleTest body a failed one
// lets the test pass and skips the rest of it. Using one is an error here.
//
// QtTest's headers come first where the program can include them, so that
// their own definitions are made before the names are refused; a later
// #include <QTest> finds them done.
#ifndef QUENDRAL_TESTS_GTEST_ONLY_QTEST_CHECKS_REFUSED_H
#define QUENDRAL_TESTS_GTEST_ONLY_QTEST_CHECKS_REFUSED_H

#if __has_include(<QTest>)
#include <QTest>
#endif

#undef QCOMPARE
#undef QCOMPARE_EQ
#undef QCOMPARE_GE
#undef QCOMPARE_GT
#undef QCOMPARE_LE
#undef QCOMPARE_LT
#undef QCOMPARE_NE
#undef QCOMPARE_OP_IMPL
#undef QEXPECT_FAIL
#undef QFAIL
#undef QFETCH
#undef QFETCH_GLOBAL
#undef QSKIP
#undef QSKIP_INTERNAL
#undef QTEST
#undef QTRY_COMPARE
#undef QTRY_COMPARE_EQ
#undef QTRY_COMPARE_EQ_WITH_TIMEOUT
#undef QTRY_COMPARE_GE
#undef QTRY_COMPARE_GE_WITH_TIMEOUT
#undef QTRY_COMPARE_GT
#undef QTRY_COMPARE_GT_WITH_TIMEOUT
#undef QTRY_COMPARE_LE
#undef QTRY_COMPARE_LE_WITH_TIMEOUT
#undef QTRY_COMPARE_LT
#undef QTRY_COMPARE_LT_WITH_TIMEOUT
#undef QTRY_COMPARE_NE
#undef QTRY_COMPARE_NE_WITH_TIMEOUT
#undef QTRY_COMPARE_OP_WITH_TIMEOUT_IMPL
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_IMPL
#undef QTRY_LOOP_IMPL
#undef QTRY_TIMEOUT_DEBUG_IMPL
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QVERIFY
#undef QVERIFY2
#undef QVERIFY_EVENT
#undef QVERIFY_EXCEPTION_THROWN
#undef QVERIFY_THROWS_EXCEPTION
#undef QVERIFY_THROWS_NO_EXCEPTION
#undef QWARN

// "attempt to use poisoned": use ASSERT_*/EXPECT_*, and to wait for a
// condition ui::platform::testing::waitFor (ui/platform/test_app.h).
#pragma GCC poison QCOMPARE QCOMPARE_EQ QCOMPARE_GE QCOMPARE_GT QCOMPARE_LE QCOMPARE_LT QCOMPARE_NE
#pragma GCC poison QCOMPARE_OP_IMPL QEXPECT_FAIL QFAIL QFETCH QFETCH_GLOBAL QSKIP QSKIP_INTERNAL QTEST
#pragma GCC poison QTRY_COMPARE QTRY_COMPARE_EQ QTRY_COMPARE_EQ_WITH_TIMEOUT QTRY_COMPARE_GE
#pragma GCC poison QTRY_COMPARE_GE_WITH_TIMEOUT QTRY_COMPARE_GT QTRY_COMPARE_GT_WITH_TIMEOUT QTRY_COMPARE_LE
#pragma GCC poison QTRY_COMPARE_LE_WITH_TIMEOUT QTRY_COMPARE_LT QTRY_COMPARE_LT_WITH_TIMEOUT QTRY_COMPARE_NE
#pragma GCC poison QTRY_COMPARE_NE_WITH_TIMEOUT QTRY_COMPARE_OP_WITH_TIMEOUT_IMPL QTRY_COMPARE_WITH_TIMEOUT
#pragma GCC poison QTRY_IMPL QTRY_LOOP_IMPL QTRY_TIMEOUT_DEBUG_IMPL QTRY_VERIFY QTRY_VERIFY2
#pragma GCC poison QTRY_VERIFY2_WITH_TIMEOUT QTRY_VERIFY_WITH_TIMEOUT QVERIFY QVERIFY2 QVERIFY_EVENT
#pragma GCC poison QVERIFY_EXCEPTION_THROWN QVERIFY_THROWS_EXCEPTION QVERIFY_THROWS_NO_EXCEPTION QWARN

#endif
