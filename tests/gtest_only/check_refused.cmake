# Writes PROBE, a source naming QtTest's checks and waits, compiles it with
# the command line of each source listed in SOURCES (one per test program,
# as the build compiles it: COMMANDS is the build's compile_commands.json)
# and fails unless every name is refused there as a poisoned one. The probe
# is written here rather than kept as a source, so that no source of the
# project uses them.
#   cmake -DCOMMANDS=... -DSOURCES=file-of-paths -DPROBE=out.cpp -P check_refused.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var COMMANDS SOURCES)
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${var} not found: '${${var}}' (CMAKE_EXPORT_COMPILE_COMMANDS must be on)")
  endif()
endforeach()
if(NOT PROBE)
  message(FATAL_ERROR "PROBE: where to write the probe source")
endif()

# Each of these must be refused: naming one is enough for the preprocessor.
set(checks
    QVERIFY QVERIFY2 QCOMPARE QCOMPARE_EQ QCOMPARE_NE QCOMPARE_LT QCOMPARE_LE QCOMPARE_GT QCOMPARE_GE
    QTRY_VERIFY QTRY_VERIFY2 QTRY_VERIFY_WITH_TIMEOUT QTRY_VERIFY2_WITH_TIMEOUT QTRY_COMPARE
    QTRY_COMPARE_WITH_TIMEOUT QFAIL QSKIP QEXPECT_FAIL QFETCH QTEST QWARN QVERIFY_THROWS_EXCEPTION
    QVERIFY_EXCEPTION_THROWN)
list(LENGTH checks count)
list(JOIN checks "\n" named)
file(WRITE "${PROBE}"
     "#if __has_include(<QTest>)\n#include <QTest>\n#endif\n#include <gtest/gtest.h>\n${named}\n")

file(STRINGS "${SOURCES}" wanted)
# compile_commands.json as CMake writes it: "directory", "command" and
# "file" of one source on lines of their own, in that order.
file(STRINGS "${COMMANDS}" lines REGEX "^  \"(directory|command|file)\": ")
set(done)
set(failures 0)
foreach(line ${lines})
  if(line MATCHES "^  \"directory\": \"(.*)\",?$")
    set(directory "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  \"command\": \"(.*)\",?$")
    set(command "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  \"file\": \"(.*)\",?$")
    set(file "${CMAKE_MATCH_1}")
    if(NOT file IN_LIST wanted)
      continue()
    endif()
    list(APPEND done "${file}")
    # JSON's escapes, then the shell's words.
    string(ASCII 1 placeholder)
    string(REPLACE "\\\\" "${placeholder}" command "${command}")
    string(REPLACE "\\\"" "\"" command "${command}")
    string(REPLACE "${placeholder}" "\\" command "${command}")
    separate_arguments(args UNIX_COMMAND "${command}")
    set(probe_args)
    set(after_o FALSE)
    foreach(arg ${args})
      if(after_o)
        list(APPEND probe_args /dev/null)
        set(after_o FALSE)
      elseif(arg STREQUAL "-o")
        list(APPEND probe_args -o)
        set(after_o TRUE)
      elseif(arg STREQUAL "-c")
        # The names are refused by the preprocessor: its errors are all it takes.
        list(APPEND probe_args -E)
      elseif(arg STREQUAL file)
        list(APPEND probe_args "${PROBE}")
      else()
        list(APPEND probe_args "${arg}")
      endif()
    endforeach()
    execute_process(COMMAND ${probe_args} WORKING_DIRECTORY "${directory}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(accepted)
    foreach(check ${checks})
      if(NOT out MATCHES "attempt to use poisoned \"${check}\"")
        list(APPEND accepted ${check})
      endif()
    endforeach()
    if(status EQUAL 0 OR accepted)
      math(EXPR failures "${failures} + 1")
      message("NOT REFUSED with the flags of ${file}: ${accepted} (compiler status ${status})\n${out}")
    else()
      message("refused with the flags of ${file}")
    endif()
  endif()
endforeach()

foreach(source ${wanted})
  if(NOT source IN_LIST done)
    math(EXPR failures "${failures} + 1")
    message("no command line for ${source} in ${COMMANDS}")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} test program(s) accept QtTest's checks")
endif()
list(LENGTH done programs)
message("QtTest's checks (${count}: ${checks}) are refused with the flags of ${programs} test program sources")
