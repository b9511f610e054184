# The cleaner's binding to misc.dll: loading by full path, the version word, the two fatal texts,
# and the C++ wrapper over the real library.
# Two libraries the binding must refuse, each named "misc.dll" in a folder of its own below the
# test's program folder: the real library built with the version word of another release, and
# one without GetIMisc.
set(_misc_load_dir ${TARNIX_PROGRAM_DIR}/tests/misc_load_test)
add_library(misc_badversion SHARED ${MISC_SOURCES})
target_include_directories(misc_badversion PRIVATE ${TARNIX_SOURCE_DIR}/src/misc ${TARNIX_SOURCE_DIR}/src/misc/include)
target_compile_definitions(misc_badversion PRIVATE IMISC_TABLE_VERSION=0x1014000u)
target_link_libraries(misc_badversion PRIVATE tnx_shared shell32 shlwapi ole32 oleaut32 uuid version advapi32 userenv
                      user32)
target_link_options(misc_badversion PRIVATE -Wl,--enable-stdcall-fixup)
set_target_properties(misc_badversion PROPERTIES OUTPUT_NAME misc RUNTIME_OUTPUT_DIRECTORY ${_misc_load_dir}/badversion
                      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/misc_badversion)
add_library(misc_noexport SHARED ${CMAKE_CURRENT_SOURCE_DIR}/misc_noexport.cpp)
set_target_properties(misc_noexport PROPERTIES OUTPUT_NAME misc RUNTIME_OUTPUT_DIRECTORY ${_misc_load_dir}/noexport
                      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/misc_noexport)

tarnix_add_test(misc_load_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/uMiscLoad_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/uMiscWrapper_test.cpp
  LIBS tnx_engine
  RUNTIME misc
  DEPENDS misc_badversion misc_noexport)
target_compile_definitions(misc_load_test PRIVATE MISC_TEST_VERSION="${TARNIX_VERSION}")
# It asserts that no Outlook is registered: never beside a test that registers the stand-in.
set_tests_properties(misc_load_test PROPERTIES RESOURCE_LOCK tnx_outlook)
