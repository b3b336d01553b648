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

function(vemro_test_executable exe sources lib deps labels)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${lib} ${deps} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests find their data beside their sources; __FILE__ is not reliable for that once a compiler
  # cache rewrites source paths relative to the build folder.
  target_compile_definitions(${exe} PRIVATE VEMRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  vemro_warnings(${exe})
  set(props)
  if(labels)
    set(props PROPERTIES LABELS "${labels}")
  endif()
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 ${props})
endfunction()
