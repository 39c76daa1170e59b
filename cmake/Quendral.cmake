# Build conventions shared by every folder of the tree.
#
#   quendral_library(name DIRS dir... [DEPS lib...])
#       A static library of every *.cpp in the given folders, except tests
#       (*_test.cpp), fuzz targets (*_fuzz.cpp) and program mains (*_main.cpp).
#   quendral_tests(name DIRS dir... [DEPS lib...] [EXCLUDE file...] [OPTIMIZED file...])
#       One GoogleTest program of every *_test.cpp in the folders, except the
#       files named by EXCLUDE (paths relative to the current source folder);
#       each test becomes a CTest test. With QUENDRAL_TESTS_UNOPTIMIZED the
#       test sources are compiled without optimization, except OPTIMIZED ones.
#       QtTest's checks (QVERIFY, QCOMPARE, QTRY_*, ...) do not compile in
#       them: see tests/gtest_only/qtest_checks.cmake.
#   quendral_check_test_programs()
#       Once, after every test program: a CTest that compiles a source using
#       QtTest's checks with each test program's command line and expects
#       every check to be refused, and every name the installed QtTest
#       defines for tests to be among them.
#   quendral_fuzzer(name SOURCE file [DEPS lib...] [SEEDS path...] [MAX_LEN n])
#       A fuzz target (LLVMFuzzerTestOneInput). With QUENDRAL_LIBFUZZER it is
#       linked with libFuzzer; otherwise with a replay driver, and a CTest
#       replays the seed files through it under the build's sanitizers.

# Precompiled headers speed up the test builds. They stay off elsewhere: with
# them GCC 12 no longer hides its -O2 false positives inside libstdc++'s
# std::string as it does for system headers, and the Release build would warn.
option(QUENDRAL_PCH "Precompile the standard, GoogleTest and Qt headers most sources include" OFF)

if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QUENDRAL_CCACHE ccache)
  if(QUENDRAL_CCACHE AND QUENDRAL_PCH)
    # ccache keeps sources compiled with a precompiled header only when told
    # that the header's macros and its fresh time stamp do not matter.
    set(launcher ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" ${QUENDRAL_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  elseif(QUENDRAL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${QUENDRAL_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QUENDRAL_CCACHE})
  endif()
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# The test builds turn warnings into errors, so that the tree stays free of them.
option(QUENDRAL_WERROR "Treat compiler warnings as errors" OFF)
option(QUENDRAL_TESTS_UNOPTIMIZED "Compile the test programs' own sources without optimization" OFF)

# The headers precompiled for every library and test program, and those added
# where a target uses Qt Widgets or GoogleTest. Parsing them took a third to
# a half of the compile time of a typical source. Each kind of target compiles
# its headers once, in a holder target of its own flags, and every target of
# that kind reuses them; -Winvalid-pch says so where a target's flags differ.
set(QUENDRAL_PCH_STD <algorithm> <cstdint> <functional> <map> <memory> <string> <string_view> <vector>)
set(QUENDRAL_PCH_QT <QApplication> <QColor> <QFontMetrics> <QImage> <QKeyEvent> <QLabel> <QMenu>
                    <QMouseEvent> <QPainter> <QPixmap> <QString> <QWidget>)
set(QUENDRAL_PCH_TEST <gtest/gtest.h> <filesystem> <fstream>)
# Included first into every source of a test program: QtTest's checks
# return silently inside a GoogleTest body, so there they are an error. The
# header is made from the list of their names, which the check of the test
# programs (quendral_check_test_programs) compiles too.
set(QUENDRAL_TEST_GUARD_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/gtest_only)
cmake_path(NORMAL_PATH QUENDRAL_TEST_GUARD_DIR)
include(${QUENDRAL_TEST_GUARD_DIR}/qtest_checks.cmake)
set(QUENDRAL_QTEST_UNDEFS)
set(QUENDRAL_QTEST_POISONS)
foreach(name ${QUENDRAL_QTEST_CHECKS})
  string(APPEND QUENDRAL_QTEST_UNDEFS "#undef ${name}\n")
  string(APPEND QUENDRAL_QTEST_POISONS "#pragma GCC poison ${name}\n")
endforeach()
set(QUENDRAL_TEST_GUARD ${CMAKE_BINARY_DIR}/tests/gtest_only/qtest_checks_refused.h)
configure_file(${QUENDRAL_TEST_GUARD_DIR}/qtest_checks_refused.h.in ${QUENDRAL_TEST_GUARD} @ONLY)
if(QUENDRAL_PCH)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
endif()

# The holder of the precompiled headers of one kind of target: its Qt (none,
# gui or widgets: Qt's targets compile position-independent code) and
# whether it is a test program (GoogleTest, the test definitions and flags,
# and QtTest where it uses it).
function(_quendral_pch_holder qt test qttest out)
  set(holder quendral_pch_${qt})
  if(test)
    string(APPEND holder _test)
  endif()
  if(qttest)
    string(APPEND holder _qtest)
  endif()
  if(NOT TARGET ${holder})
    set(source ${CMAKE_BINARY_DIR}/quendral_pch_holder.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// Compiled only for the headers it precompiles.\n")
    endif()
    add_library(${holder} OBJECT ${source})
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
    set(headers ${QUENDRAL_PCH_STD})
    if(qt STREQUAL "gui")
      target_link_libraries(${holder} PRIVATE Qt6::Gui)
    elseif(qt STREQUAL "widgets")
      # Widgets come with the user interface's platform layer, whose local
      # sockets bring in Qt Network (and its definition) as well.
      target_link_libraries(${holder} PRIVATE Qt6::Widgets Qt6::Network)
      list(APPEND headers ${QUENDRAL_PCH_QT})
    endif()
    if(test)
      target_link_libraries(${holder} PRIVATE GTest::gtest)
      target_compile_definitions(${holder} PRIVATE ${QUENDRAL_TEST_DEFINES})
      if(QUENDRAL_TESTS_UNOPTIMIZED)
        target_compile_options(${holder} PRIVATE -O0)
      endif()
      list(APPEND headers ${QUENDRAL_PCH_TEST})
    endif()
    if(qttest)
      target_link_libraries(${holder} PRIVATE Qt6::Test)
      list(APPEND headers <QTest>)
    endif()
    if(test)
      # Last: it refuses names that QtTest's headers define.
      list(APPEND headers ${QUENDRAL_TEST_GUARD})
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  set(${out} ${holder} PARENT_SCOPE)
endfunction()

function(_quendral_precompile target)
  if(NOT QUENDRAL_PCH)
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs MATCHES "Qt6::Widgets|(^|;)ui(_platform)?(;|$)")
    set(qt widgets)
  elseif(libs MATCHES "Qt6::|(^|;)ui_renderers(;|$)")
    set(qt gui)
  else()
    set(qt none)
  endif()
  set(test OFF)
  set(qttest OFF)
  if(libs MATCHES "GTest::")
    set(test ON)
    if(libs MATCHES "Qt6::Test")
      set(qttest ON)
    endif()
  endif()
  _quendral_pch_holder(${qt} ${test} ${qttest} holder)
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()
if(QUENDRAL_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false positives on std::vector/std::string at -O2 and above.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overflow> $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds>)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 bug 105329: -Wrestrict reports overlapping memcpy calls inside
    # std::string's own _M_replace when a short literal is assigned or
    # prepended; the reports point into libstdc++, never at our code.
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
  endif()
endif()

if(QUENDRAL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QUENDRAL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT QUENDRAL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUENDRAL_SANITIZE must be empty, address or thread")
endif()

# Where tests find their files: the source tree, the build tree and the shared PDF corpus.
set(QUENDRAL_TEST_DEFINES
  QUENDRAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  QUENDRAL_BINARY_DIR="${CMAKE_BINARY_DIR}"
  QUENDRAL_CORPUS_DIR="${QUENDRAL_CORPUS_DIR}")

function(_quendral_glob out)
  cmake_parse_arguments(G "" "PATTERN" "DIRS" ${ARGN})
  set(files)
  foreach(dir ${G_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${G_PATTERN})
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(quendral_library name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;SOURCES" ${ARGN})
  if(NOT L_DIRS AND NOT L_SOURCES)
    set(L_DIRS .)
  endif()
  _quendral_glob(sources PATTERN "*.cpp" DIRS ${L_DIRS})
  list(FILTER sources EXCLUDE REGEX "_(test|fuzz|main)\\.cpp$")
  list(APPEND sources ${L_SOURCES})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  _quendral_precompile(${name})
endfunction()

function(quendral_tests name)
  cmake_parse_arguments(T "" "" "DIRS;DEPS;SOURCES;ENVIRONMENT;EXCLUDE;OPTIMIZED" ${ARGN})
  if(NOT T_DIRS AND NOT T_SOURCES)
    set(T_DIRS .)
  endif()
  _quendral_glob(sources PATTERN "*_test.cpp" DIRS ${T_DIRS})
  foreach(excluded ${T_EXCLUDE})
    get_filename_component(excluded ${excluded} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(REMOVE_ITEM sources ${excluded})
  endforeach()
  list(APPEND sources ${T_SOURCES})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${QUENDRAL_TEST_DEFINES})
  if(QUENDRAL_TESTS_UNOPTIMIZED)
    # Test bodies are mostly assertion macros, whose code the sanitizers make
    # slow to optimize; the code under test keeps the build's optimization.
    # So do the files named OPTIMIZED: their tests compare whole fonts, pages
    # or corpora in loops of their own, which run far slower unoptimized.
    target_compile_options(${name} PRIVATE -O0)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    string(REGEX MATCHALL "-O[0-9a-z]*" levels "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
    list(POP_BACK levels level)
    foreach(file ${T_OPTIMIZED})
      # The precompiled headers are unoptimized: these parse their own.
      set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${level}" SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endif()
  _quendral_precompile(${name})
  _quendral_refuse_qtest_checks(${name})
  # The sources the check of the test programs compiles its own in place of:
  # one per program, and those that do without the precompiled headers.
  list(GET sources 0 first)
  foreach(file ${first} ${T_OPTIMIZED})
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    set_property(GLOBAL APPEND PROPERTY QUENDRAL_TEST_PROGRAM_SOURCES ${file})
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      SKIP_RETURN_CODE 77
      TIMEOUT 300)
  # gtest_discover_tests passes each list item as a property of its own, so
  # the environment (a list) is set by a script CTest reads after discovery.
  set(environment
    QT_QPA_PLATFORM=offscreen
    QUENDRAL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    QUENDRAL_BINARY_DIR=${CMAKE_BINARY_DIR}
    QUENDRAL_CORPUS_DIR=${QUENDRAL_CORPUS_DIR}
    ${T_ENVIRONMENT})
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_script}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()

# The guard of the test programs comes with the precompiled headers; sources
# without them, and all sources where there are none, include it first.
function(_quendral_refuse_qtest_checks target)
  if(NOT QUENDRAL_PCH)
    target_compile_options(${target} PRIVATE "SHELL:-include ${QUENDRAL_TEST_GUARD}")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_source_file_property(skip ${source} SKIP_PRECOMPILE_HEADERS)
    if(skip)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -include ${QUENDRAL_TEST_GUARD})
    endif()
  endforeach()
endfunction()

function(quendral_check_test_programs)
  get_property(sources GLOBAL PROPERTY QUENDRAL_TEST_PROGRAM_SOURCES)
  list(REMOVE_DUPLICATES sources)
  if(NOT sources)
    return()
  endif()
  set(list ${CMAKE_BINARY_DIR}/test_program_sources.txt)
  list(JOIN sources "\n" lines)
  file(WRITE ${list} "${lines}\n")
  # The installed QtTest headers, whose names the list must cover.
  set(headers)
  find_package(Qt6 QUIET COMPONENTS Test)
  if(TARGET Qt6::Test)
    get_target_property(dirs Qt6::Test INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER dirs INCLUDE REGEX "/QtTest/?$")
    if(dirs)
      list(GET dirs 0 headers)
    endif()
  endif()
  add_test(NAME test_programs.qtest_checks_refused
           COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json -DSOURCES=${list}
                   -DPROBE=${CMAKE_BINARY_DIR}/qtest_checks_probe.cpp -DQTTEST_HEADERS=${headers}
                   -P ${QUENDRAL_TEST_GUARD_DIR}/check_refused.cmake)
  set_tests_properties(test_programs.qtest_checks_refused PROPERTIES TIMEOUT 600)
endfunction()

function(quendral_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE;MAX_LEN" "DEPS;SEEDS" ${ARGN})
  add_executable(${name} ${F_SOURCE})
  target_link_libraries(${name} PRIVATE ${F_DEPS})
  if(QUENDRAL_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  endif()
  if(F_SEEDS)
    if(NOT F_MAX_LEN)
      set(F_MAX_LEN 0)
    endif()
    add_test(NAME ${name}.replay
             COMMAND ${name} --replay --max-len=${F_MAX_LEN} ${F_SEEDS})
    set_tests_properties(${name}.replay PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
  endif()
endfunction()
