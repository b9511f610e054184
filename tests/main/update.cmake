# Tests of the update core: MD5, version stamps, catalogue, archive extraction and signatures.
# The test program carries a version resource of its own numbers for the binary stamp.
tarnix_add_test(update_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/uMD5_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/uVersionStamp_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/uCatalogue_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/uCompress_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/uUpdateSign_test.cpp
  LIBS tnx_main tnx_publish)
tarnix_version_resource(update_test "Update core tests" "update_test.exe" VERSION 2 5 0 77)
