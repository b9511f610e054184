# The trace log's tests. The test program carries a version resource of its own numbers, which
# the log's header must show.
tarnix_add_test(trace_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/uTrace_test.cpp
  LIBS tnx_config)
tarnix_version_resource(trace_test "Trace log tests" "trace_test.exe" VERSION 3 1 4 159)
target_compile_definitions(trace_test PRIVATE TRACE_TEST_VERSION="3.1.4.159")
