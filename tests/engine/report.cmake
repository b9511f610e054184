# The report's rows: category table, shown paths, building, sorting and the check rule, over
# records made in memory (misc.dll beside the test for the size texts).
tarnix_add_test(report_rows_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/uReportRows_test.cpp
  LIBS tnx_engine
  RUNTIME misc)
