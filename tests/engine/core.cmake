# Tests of the scan engine: records, pipeline, definition files, application scripts, folder
# list, roots, walk and matching. Each runs the engine in this process with misc.dll beside it
# and reads its messages from a message-only window.
set(CORE_TEST_SUPPORT
  ${TARNIX_SOURCE_DIR}/tests/support/uCoreFixture.cpp
  ${TARNIX_SOURCE_DIR}/tests/support/uMessageSink.cpp)

# Links cannot be made through Win32 under Wine: the link fixture is made from the Linux side.
#   tree\a.tmp, tree\sub\b.tmp       real files the walk takes
#   tree\loop -> .  tree\up -> ..    loops
#   tree\out -> ../outside, tree\sub\out2 -> ../../outside   a folder outside the scanned tree
# (Wine shows a Unix link to a file as a plain file, so file links cannot be shown here.)
set(CORE_LINKS ${TARNIX_WINE_PREFIX}/drive_c/tnx-core-links)
add_test(NAME core_links_setup COMMAND sh -c "
  set -e; L='${CORE_LINKS}'; rm -rf \"$L\"; mkdir -p \"$L/tree/sub\" \"$L/outside/deep\"
  printf a >\"$L/tree/a.tmp\"; printf bb >\"$L/tree/sub/b.tmp\"
  printf secret >\"$L/outside/secret.tmp\"; printf deep >\"$L/outside/deep/x.tmp\"
  ln -s . \"$L/tree/loop\"; ln -s .. \"$L/tree/up\"; ln -s ../outside \"$L/tree/out\"
  ln -s ../../outside \"$L/tree/sub/out2\"")
add_test(NAME core_links_cleanup COMMAND rm -rf ${CORE_LINKS})

# Names made on the Linux side that Windows could not hold (Wine lists them as they are).
set(CORE_NAMES ${TARNIX_WINE_PREFIX}/drive_c/tnx-core-names)
add_test(NAME core_names_setup COMMAND sh -c "
  set -e; N='${CORE_NAMES}'; rm -rf \"$N\"; mkdir -p \"$N/a:b\"
  printf 1 >\"$N/plain.tmp\"; printf 22 >\"$N/colon:x.tmp\"; printf 3 >\"$N/q?.tmp\"; printf 4 >\"$N/star*.tmp\"
  printf 5 >\"$N/back\\\\slash.tmp\"; printf 6 >\"$N/lt<gt>.tmp\"; printf 7 >\"$N/a:b/inner.tmp\"")
add_test(NAME core_names_cleanup COMMAND rm -rf ${CORE_NAMES})
set_tests_properties(core_names_setup PROPERTIES FIXTURES_SETUP core_names)
set_tests_properties(core_names_cleanup PROPERTIES FIXTURES_CLEANUP core_names)
set_tests_properties(core_links_setup PROPERTIES FIXTURES_SETUP core_links)
set_tests_properties(core_links_cleanup PROPERTIES FIXTURES_CLEANUP core_links)

# Everything in folders and registry keys of the tests' own.
tarnix_add_test(core_test
  SOURCES ${CORE_TEST_SUPPORT} uCore_test.cpp uCoreWalk_test.cpp uCustomDefine_test.cpp uCoreUnicode_test.cpp
          uReadAhead_test.cpp
  LIBS tnx_engine
  RUNTIME misc
  DEPENDS tnx_data
  FIXTURES core_links core_names)

# The builders over the prefix's real special folders, the Windows folder's update folders,
# the uninstall keys and the user's history lists, which other tests use too.
tarnix_add_test(core_system_test
  SOURCES ${CORE_TEST_SUPPORT} ${TARNIX_SOURCE_DIR}/tests/support/uOutlookDouble.cpp uCoreSystem_test.cpp
  LIBS tnx_engine
  RUNTIME misc outlook_double
  DEPENDS tnx_data)
set_tests_properties(core_system_test PROPERTIES RESOURCE_LOCK "tnx_windows_folder;tnx_user_histories;tnx_mozilla;tnx_outlook")
