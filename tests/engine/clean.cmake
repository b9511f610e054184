# Tests of the clean, the worker thread and the message protocol. The engine runs in the test
# process with misc.dll beside it; its messages go to a message-only window of the test.
set(CLEAN_TEST_SUPPORT
  ${TARNIX_SOURCE_DIR}/tests/support/uCoreFixture.cpp
  ${TARNIX_SOURCE_DIR}/tests/support/uMessageSink.cpp)

# A locked-file helper that never answers.
add_executable(clean_hang clean_hang.cpp)
set_target_properties(clean_hang PROPERTIES OUTPUT_NAME hang RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testlibs)

# Links cannot be made through Win32 under Wine (and MoveFile of a link to a folder moves the
# folder it points to): the link fixture is made from the Linux side.
#   tree\sub -> ..\outside, tree\deep -> ..\outside5   folders that became links after a scan
#   outside\victim.tmp, outside\emptydir\, outside5\x\victim.tmp   what lies behind them
#   tree2\entry -> ..\outside3 (outside3\inner.tmp)    an object that is a link itself
#   prune\a\lnk -> ..\..\outside4 (outside4\keep\), prune\b\    a tree to prune with a link in it
#   swap\stage-above\r1 -> ..\..\outside6 (outside6\a\x.tmp)  put in place of a scanned folder above its root
#   swap\stage-file\x.tmp -> ..\..\outside7\keeper.doc       put in place of a scanned file
set(CLEAN_LINKS ${TARNIX_WINE_PREFIX}/drive_c/tnx-clean-links)
add_test(NAME clean_links_setup COMMAND sh -c "
  set -e; L='${CLEAN_LINKS}'; rm -rf \"$L\"
  mkdir -p \"$L/tree\" \"$L/outside/emptydir\" \"$L/outside5/x\" \"$L/tree2\" \"$L/outside3\" \"$L/prune/a\" \"$L/prune/b\" \"$L/outside4/keep\"
  printf precious >\"$L/outside/victim.tmp\"; printf precious >\"$L/outside5/x/victim.tmp\"
  printf inner >\"$L/outside3/inner.tmp\"
  ln -s ../outside \"$L/tree/sub\"; ln -s ../outside5 \"$L/tree/deep\"; ln -s ../outside3 \"$L/tree2/entry\"
  ln -s ../../outside4 \"$L/prune/a/lnk\"
  mkdir -p \"$L/swap/stage-above\" \"$L/swap/stage-file\" \"$L/outside6/a\" \"$L/outside7\"
  printf precious >\"$L/outside6/a/x.tmp\"; printf thesis >\"$L/outside7/keeper.doc\"
  ln -s ../../outside6 \"$L/swap/stage-above/r1\"; ln -s ../../outside7/keeper.doc \"$L/swap/stage-file/x.tmp\"")
add_test(NAME clean_links_cleanup COMMAND rm -rf ${CLEAN_LINKS})

# Objects whose names are no Windows names, made on the Linux side: a stream-like name and a
# folder with a colon.
set(CLEAN_NAMES ${TARNIX_WINE_PREFIX}/drive_c/tnx-clean-names)
add_test(NAME clean_names_setup COMMAND sh -c "
  set -e; N='${CLEAN_NAMES}'; rm -rf \"$N\"; mkdir -p \"$N/junk/a:b\"
  printf 22 >\"$N/junk/colon:x.tmp\"; printf 7 >\"$N/junk/a:b/inner.tmp\"")
add_test(NAME clean_names_cleanup COMMAND rm -rf ${CLEAN_NAMES})
set_tests_properties(clean_names_setup PROPERTIES FIXTURES_SETUP clean_names)
set_tests_properties(clean_names_cleanup PROPERTIES FIXTURES_CLEANUP clean_names)
set_tests_properties(clean_links_setup PROPERTIES FIXTURES_SETUP clean_links)
set_tests_properties(clean_links_cleanup PROPERTIES FIXTURES_CLEANUP clean_links)

# 100,000 one-byte files in 40 x 50 folders, made from the Linux side in a few seconds.
set(CLEAN_BIG ${TARNIX_WINE_PREFIX}/drive_c/tnx-big)
add_test(NAME clean_bigtree_setup COMMAND sh -c "
  set -e; B='${CLEAN_BIG}'; rm -rf \"$B\"
  for p in $(seq -w 0 39); do for f in $(seq -w 0 49); do
    d=\"$B/p$p/f$f\"; mkdir -p \"$d\"; cd \"$d\"
    for i in $(seq -w 0 49); do printf x >file$i.tmp; done
  done; done")
add_test(NAME clean_bigtree_cleanup COMMAND rm -rf ${CLEAN_BIG})
set_tests_properties(clean_bigtree_setup PROPERTIES FIXTURES_SETUP clean_bigtree)
set_tests_properties(clean_bigtree_cleanup PROPERTIES FIXTURES_CLEANUP clean_bigtree)

# Folders of the test's own, delete.bin and the hanging helper beside the test program.
tarnix_add_test(clean_test
  SOURCES ${CLEAN_TEST_SUPPORT} uCoreClean_test.cpp uCoreCleanUnicode_test.cpp
  LIBS tnx_engine
  RUNTIME misc delete clean_hang
  FIXTURES clean_links clean_names)

# The Recycle Bin, Outlook's stand-in, the user's history lists, the Windows folder's update
# folders and the machine's uninstall keys: state other tests share.
tarnix_add_test(clean_system_test
  SOURCES ${CLEAN_TEST_SUPPORT} ${TARNIX_SOURCE_DIR}/tests/support/uOutlookDouble.cpp uCoreCleanSystem_test.cpp
  LIBS tnx_engine
  RUNTIME misc outlook_double delete)
set_tests_properties(clean_system_test PROPERTIES
  RESOURCE_LOCK "tnx_recycle_bin;tnx_user_histories;tnx_windows_folder;tnx_outlook")

# The worker thread and the message protocol.
tarnix_add_test(core_thread_test
  SOURCES ${CLEAN_TEST_SUPPORT} uCorePoster_test.cpp uCoreThread_test.cpp
  LIBS tnx_engine
  RUNTIME misc
  FIXTURES clean_bigtree)
