# The start-up, run control and close both front ends share, run in this process as the window
# runs them, with misc.dll beside the test and a message-only window.
tarnix_add_test(startup_test
  SOURCES ${TARNIX_SOURCE_DIR}/tests/support/uCoreFixture.cpp uStartup_test.cpp
  LIBS tnx_engine
  RUNTIME misc)
