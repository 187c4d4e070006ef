# Native Linux build: the portable core under the sanitizers, fast unit tests, benchmarks.
file(GLOB NATIVE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*_test.cpp)
add_executable(k318_native_tests ${NATIVE_TEST_SOURCES})
target_link_libraries(k318_native_tests k318core_testing
  $<TARGET_NAME_IF_EXISTS:k318drawlib_testing> GTest::gtest_main)
# Listed when CTest runs, not at build time: a build starts no program.
# The time-out is only against a hang.
gtest_discover_tests(k318_native_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 600)

find_package(benchmark QUIET)
if(benchmark_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/bench/settings_bench.cpp)
  add_executable(k318_settings_bench bench/settings_bench.cpp)
  target_link_libraries(k318_settings_bench k318core benchmark::benchmark)
endif()

# Every function the system calls back is made by an adapter of ui/Callback.h, which stops
# exceptions at the boundary: no other source of the program declares a CALLBACK of its own.
add_test(NAME CallbacksGoThroughTheGuard
  COMMAND sh -c "! grep -rn --include=*.cpp --include=*.h -w CALLBACK app palette editor ui os store | grep -v '^ui/Callback.h:'"
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
