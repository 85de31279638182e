# vx_library(NAME [GROUPS <folders...>] DEPS <libs...> [TEST_DEPS <libs...>])
#
# Builds the folder's *.cpp files, and those of its groupings (the sub-folders
# named by GROUPS, which group the library's files by concept and are no
# libraries of their own), into one static library named NAME (an interface
# library while it has no sources yet), and its tests/*.cpp and
# tests/<grouping>/*.cpp files into NAME_tests, registered with CTest under the
# label NAME.
# Tests run in parallel; a test file whose name ends in "_serial.cpp" is built
# into NAME_serial_tests, whose tests hold the "program" resource lock so that
# they never run alongside each other.
function(vx_library name)
  cmake_parse_arguments(A "" "" "GROUPS;DEPS;TEST_DEPS" ${ARGN})
  set(src_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(test_globs ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  foreach(group ${A_GROUPS})
    list(APPEND src_globs ${CMAKE_CURRENT_SOURCE_DIR}/${group}/*.cpp)
    list(APPEND test_globs ${CMAKE_CURRENT_SOURCE_DIR}/tests/${group}/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${src_globs})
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
  file(GLOB tests CONFIGURE_DEPENDS ${test_globs})
  set(parallel_tests)
  set(serial_tests)
  foreach(t ${tests})
    if(t MATCHES "_serial\\.cpp$")
      list(APPEND serial_tests ${t})
    else()
      list(APPEND parallel_tests ${t})
    endif()
  endforeach()
  # A library of VX_LIFETIME_LIBRARIES gives its tests the label "lifetimes" as well.
  set(labels ${name})
  if(name IN_LIST VX_LIFETIME_LIBRARIES)
    list(APPEND labels lifetimes)
  endif()
  if(parallel_tests)
    add_executable(${name}_tests ${parallel_tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gtest GTest::gtest_main)
    # A sanitizer build on a busy machine lists its tests slower than the 5 s default allows.
    vx_discover_tests(${name}_tests LABELS ${labels})
    if(name IN_LIST VX_LIFETIME_LIBRARIES)
      add_dependencies(lifetime_tests ${name}_tests)
    endif()
  endif()
  if(serial_tests)
    add_executable(${name}_serial_tests ${serial_tests})
    target_link_libraries(${name}_serial_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gtest GTest::gtest_main)
    vx_discover_tests(${name}_serial_tests LABELS ${labels} RESOURCE_LOCK program)
    if(name IN_LIST VX_LIFETIME_LIBRARIES)
      add_dependencies(lifetime_tests ${name}_serial_tests)
    endif()
  endif()
endfunction()

# vx_benchmark(NAME SOURCE DEPS <libs...>): one Google Benchmark executable, with the
# benchmarks' main (bench/main/) unless the source has its own.
function(vx_benchmark name source)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark vx_benchmark_main)
endfunction()

# vx_discover_tests(TARGET LABELS <labels...> [ENVIRONMENT <VAR=value...>] [SERIAL] [RESOURCE_LOCK <name>]): registers a
# test executable's tests as gtest_discover_tests does at test time, with properties whose values
# are lists. gtest_discover_tests flattens every list it is given among its PROPERTIES into the
# property pairs (a second label becomes a property name and RUN_SERIAL is lost), so the
# properties are set by a file CTest reads after the discovered tests, on the list the discovery
# fills.
function(vx_discover_tests target)
  cmake_parse_arguments(A "SERIAL" "RESOURCE_LOCK" "LABELS;ENVIRONMENT" ${ARGN})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_discovered)
  set(props "LABELS [==[${A_LABELS}]==]")
  if(A_ENVIRONMENT)
    string(APPEND props " ENVIRONMENT [==[${A_ENVIRONMENT}]==]")
  endif()
  if(A_SERIAL)
    string(APPEND props " RUN_SERIAL TRUE")
  endif()
  if(A_RESOURCE_LOCK)
    string(APPEND props " RESOURCE_LOCK ${A_RESOURCE_LOCK}")
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  file(WRITE ${file} "if(${target}_discovered)\n  set_tests_properties(\${${target}_discovered} PROPERTIES ${props})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
