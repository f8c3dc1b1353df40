# Shared helpers for the deliverables.

# Sources of a library are the .cpp files of its directories (tests excluded).
function(tollan_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One test program per directory: <dir>/tests/*.cpp, linked with the given libraries.
# Tests run as the editor does, with only the in-process transport, unless a test
# builds its transports itself (the transport tests do).
function(tollan_add_tests name dir)
  if(NOT TOLLAN_TESTS)
    return()
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${name} ${test_sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/${dir}/tests)
  # Every test file includes GoogleTest; parsing it once per program saves much of
  # the sanitizer build's time.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;EVTSRV_STOP_THREAD=1;EVTSRV_STOP_FIFO=1;EVTSRV_STOP_SOCKET=1"
    DISCOVERY_TIMEOUT 60)
endfunction()
