# Tests of the locations no rule may clean and of the user's exclusion list: the pure tables,
# and the engine on files and keys of the prefix (a folder made inside the Windows folder for
# the purpose, HKLM\SYSTEM\<test key>, the prefix's own user folders).
tarnix_add_test(guards_test
  SOURCES ${TARNIX_SOURCE_DIR}/tests/support/uCoreFixture.cpp ${TARNIX_SOURCE_DIR}/tests/support/uMessageSink.cpp
          uProtected_test.cpp uExclusions_test.cpp uCoreGuards_test.cpp
  LIBS tnx_engine
  RUNTIME misc delete)
# The update rows make uninstall folders, hotfix backups and uninstall keys of the Windows folder.
set_property(TEST guards_test APPEND PROPERTY RESOURCE_LOCK tnx_windows_folder)
