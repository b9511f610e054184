# The start-up, run control and close both front ends share, run in this process as the window
# runs them, with misc.dll beside the test and a message-only window.
tarnix_add_test(startup_test
  SOURCES ${TARNIX_SOURCE_DIR}/tests/support/uCoreFixture.cpp uStartup_test.cpp
  LIBS tnx_engine
  RUNTIME misc)
# The start-up turns the update options off by what the Windows folder holds (its old update
# uninstall folders), which the system tests make and remove there while they run.
set_tests_properties(startup_test PROPERTIES RESOURCE_LOCK tnx_windows_folder)
