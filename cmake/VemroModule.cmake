# One static library per module folder, named after the folder, plus its tests.
#
#   vemro_module(rt_core DEPS Threads::Threads)
#
# Sources are every .cpp under the module folder except those in tests/. Tests are every .cpp
# directly in tests/ (one executable <target>_tests); each subfolder tests/<group>/ becomes its
# own executable <target>_<group>_tests, for tests that need a fresh process, and its tests carry
# the group's name as a ctest label (the tsan run selects the "concurrency" groups this way).

function(vemro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # In a jumbo build every source is an included file, so g++ warns about each of its types that
  # uses a file-local type as if it were a header's, where that would break the one-definition rule.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(VEMRO_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(vemro_module target)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(FILTER sources EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/tests/")
  # A subfolder with a CMakeLists.txt of its own is a module of its own (Platform/morlat/corlib).
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(nested ${nested_lists})
    get_filename_component(nested_dir "${nested}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  vemro_warnings(${target})

  if(VEMRO_BUILD_TESTS AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(tests)
      vemro_test_executable(${target}_tests "${tests}" ${target} "${M_TEST_DEPS}" "${M_TEST_LABELS}")
    endif()
    file(GLOB groups LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/tests/*")
    foreach(group ${groups})
      if(IS_DIRECTORY "${group}" AND NOT group MATCHES "/data$")
        get_filename_component(name "${group}" NAME)
        file(GLOB group_tests CONFIGURE_DEPENDS "${group}/*.cpp")
        if(group_tests)
          vemro_test_executable(${target}_${name}_tests "${group_tests}" ${target} "${M_TEST_DEPS}" "${M_TEST_LABELS};${name}")
        endif()
      endif()
    endforeach()
  endif()
endfunction()

# Options every test executable shares. They must be the same for all of them, the precompiled
# gtest's carrier included, or clang refuses the shared precompiled header.
function(vemro_test_options target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  # Tests find their data beside their sources; __FILE__ is not reliable for that once a compiler
  # cache rewrites source paths relative to the build folder.
  target_compile_definitions(${target} PRIVATE VEMRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Most tests link the managed runtime, whose integer rules (-fwrapv) reach their code; the rest
  # take them too so that one precompiled header serves every test.
  target_compile_options(${target} PRIVATE -fwrapv ${VEMRO_TEST_DEBUG_INFO})
  # The tests' own code compiles in about half the time at -O1; the engine they test keeps the
  # build type's level.
  if(VEMRO_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${VEMRO_TEST_OPTIMIZATION}>)
  endif()
  # g++ 12 reports out-of-bounds copies inside std::string that cannot happen once a jumbo unit
  # lets it inline a test's string building; the engine's own sources keep these warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
  endif()
  # Tests are not fuzzed: their code goes without the coverage hooks.
  if(VEMRO_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  vemro_warnings(${target})
endfunction()

# The shared parts of the test build: gtest precompiled once for every test executable, and
# vemro_concurrency_tests, which builds the executables of the "concurrency" groups (all that
# the thread-sanitizer run needs).
function(vemro_test_support)
  set(source "${PROJECT_BINARY_DIR}/vemro_test_pch.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Carries the precompiled gtest header that every test executable reuses.\n")
  endif()
  add_library(vemro_test_pch OBJECT "${source}")
  set_target_properties(vemro_test_pch PROPERTIES UNITY_BUILD OFF)
  vemro_test_options(vemro_test_pch)
  target_precompile_headers(vemro_test_pch PRIVATE <gtest/gtest.h>)
  add_custom_target(vemro_concurrency_tests)
endfunction()

function(vemro_test_executable exe sources lib deps labels)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${lib} ${deps} GTest::gtest_main)
  vemro_test_options(${exe})
  target_precompile_headers(${exe} REUSE_FROM vemro_test_pch)
  if("concurrency" IN_LIST labels)
    add_dependencies(vemro_concurrency_tests ${exe})
  endif()
  set(props)
  if(labels)
    set(props PROPERTIES LABELS "${labels}")
  endif()
  if(VEMRO_TEST_PER_CASE)
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 ${props})
  else()
    # The cases of one executable share a process by design (those that need a fresh one have an
    # executable of their own), and starting a sanitized process costs more than most cases.
    add_test(NAME ${exe} COMMAND ${exe})
    if(labels)
      set_tests_properties(${exe} PROPERTIES LABELS "${labels}")
    endif()
  endif()
endfunction()
