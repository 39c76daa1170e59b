# The names QtTest defines for test programs of its own: its checks and
# waits, its data-driven tests, benchmarks and test data, the entry points
# of its test programs and what they expand to. The test programs check with
# GoogleTest only, so each of these is refused in them.
#
# The one list of them: the build makes the guard header every test source
# includes first from it (qtest_checks_refused.h.in), and the check of the
# test programs (check_refused.cmake) compiles each name with every test
# program's command line. That check also reads the installed QtTest headers
# and fails when they define a name that is missing here; all their macros
# count, except include guards (NAME_H), version numbers (*VERSION*) and
# Qt's configuration and export macros (QT_*, Q_*).
set(QUENDRAL_QTEST_CHECKS
    # Checks.
    QVERIFY QVERIFY2 QVERIFY_EVENT QVERIFY_EXCEPTION_THROWN QVERIFY_THROWS_EXCEPTION QVERIFY_THROWS_NO_EXCEPTION
    QCOMPARE QCOMPARE_EQ QCOMPARE_NE QCOMPARE_LT QCOMPARE_LE QCOMPARE_GT QCOMPARE_GE QCOMPARE_OP_IMPL
    QFAIL QSKIP QSKIP_INTERNAL QEXPECT_FAIL QWARN
    # Checks that wait.
    QTRY_VERIFY QTRY_VERIFY2 QTRY_VERIFY_WITH_TIMEOUT QTRY_VERIFY2_WITH_TIMEOUT
    QTRY_COMPARE QTRY_COMPARE_WITH_TIMEOUT
    QTRY_COMPARE_EQ QTRY_COMPARE_NE QTRY_COMPARE_LT QTRY_COMPARE_LE QTRY_COMPARE_GT QTRY_COMPARE_GE
    QTRY_COMPARE_EQ_WITH_TIMEOUT QTRY_COMPARE_NE_WITH_TIMEOUT QTRY_COMPARE_LT_WITH_TIMEOUT
    QTRY_COMPARE_LE_WITH_TIMEOUT QTRY_COMPARE_GT_WITH_TIMEOUT QTRY_COMPARE_GE_WITH_TIMEOUT
    QTRY_COMPARE_OP_WITH_TIMEOUT_IMPL QTRY_IMPL QTRY_LOOP_IMPL QTRY_TIMEOUT_DEBUG_IMPL
    # Data-driven tests, benchmarks and test data.
    QFETCH QFETCH_GLOBAL QTEST QBENCHMARK QBENCHMARK_ONCE QFINDTESTDATA QEXTRACTTESTDATA
    # QtTest's own test programs and assertions.
    QTEST_MAIN QTEST_APPLESS_MAIN QTEST_GUILESS_MAIN QTEST_MAIN_SETUP QTEST_MAIN_WRAPPER QTEST_QAPP_SETUP
    QTEST_SET_MAIN_SOURCE_PATH QTEST_DISABLE_KEYPAD_NAVIGATION QTEST_ASSERT QTEST_ASSERT_X QTEST_COMPARE_DECL)
