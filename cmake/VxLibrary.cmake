# vx_library(NAME DEPS <libs...> [TEST_DEPS <libs...>])
#
# Builds the folder's *.cpp files into one static library named NAME (an
# interface library while the folder has no sources yet) and its tests/*.cpp
# files into NAME_tests, registered with CTest under the label NAME.
# Tests run in parallel; a test file whose name ends in "_serial.cpp" is built
# into NAME_serial_tests, whose tests hold the "program" resource lock so that
# they never run alongside each other.
function(vx_library name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()

  if(NOT VX_BUILD_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  set(parallel_tests)
  set(serial_tests)
  foreach(t ${tests})
    if(t MATCHES "_serial\\.cpp$")
      list(APPEND serial_tests ${t})
    else()
      list(APPEND parallel_tests ${t})
    endif()
  endforeach()
  if(parallel_tests)
    add_executable(${name}_tests ${parallel_tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gtest GTest::gtest_main)
    # A sanitizer build on a busy machine lists its tests slower than the 5 s default allows.
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${name})
  endif()
  if(serial_tests)
    add_executable(${name}_serial_tests ${serial_tests})
    target_link_libraries(${name}_serial_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name}_serial_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${name} RESOURCE_LOCK program)
  endif()
endfunction()

# vx_benchmark(NAME SOURCE DEPS <libs...>): one Google Benchmark executable.
function(vx_benchmark name source)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
