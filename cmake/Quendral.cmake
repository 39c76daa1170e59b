# Build conventions shared by every folder of the tree.
#
#   quendral_library(name DIRS dir... [DEPS lib...])
#       A static library of every *.cpp in the given folders, except tests
#       (*_test.cpp), fuzz targets (*_fuzz.cpp) and program mains (*_main.cpp).
#   quendral_tests(name DIRS dir... [DEPS lib...] [EXCLUDE file...])
#       One GoogleTest program of every *_test.cpp in the folders, except the
#       files named by EXCLUDE (paths relative to the current source folder);
#       each test becomes a CTest test.
#   quendral_fuzzer(name SOURCE file [DEPS lib...] [SEEDS path...] [MAX_LEN n])
#       A fuzz target (LLVMFuzzerTestOneInput). With QUENDRAL_LIBFUZZER it is
#       linked with libFuzzer; otherwise with a replay driver, and a CTest
#       replays the seed files through it under the build's sanitizers.

if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QUENDRAL_CCACHE ccache)
  if(QUENDRAL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${QUENDRAL_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QUENDRAL_CCACHE})
  endif()
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# The test builds turn warnings into errors, so that the tree stays free of them.
option(QUENDRAL_WERROR "Treat compiler warnings as errors" OFF)
option(QUENDRAL_TESTS_UNOPTIMIZED "Compile the test programs' own sources without optimization" OFF)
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
endfunction()

function(quendral_tests name)
  cmake_parse_arguments(T "" "" "DIRS;DEPS;SOURCES;ENVIRONMENT;EXCLUDE" ${ARGN})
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
    target_compile_options(${name} PRIVATE -O0)
  endif()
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
