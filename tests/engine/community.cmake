# Tests of the community definitions: the reader and the pure matchers, and the units that meet
# the machine (variables, wildcards, detection, registry objects, resolution) in folders and
# registry keys of the test's own.

# Links cannot be made through Win32 under Wine: the link fixture is made from the Linux side.
#   glob\real\Cache\          a folder the wildcards find
#   glob\via -> real          a link a wildcard must not follow
#   glob\real\lnk -> ../outside, glob\outside\Cache\    a literal link after a wildcard
#   prune\holder\lnk -> ../../target, target\inner\        an emptied-folder removal must not enter
#   prune\asLink -> ../target                                 nor start at a link
set(COMMUNITY_LINKS ${TARNIX_WINE_PREFIX}/drive_c/tnx-community-links)
add_test(NAME community_links_setup COMMAND sh -c "
  set -e; L='${COMMUNITY_LINKS}'; rm -rf \"$L\"; mkdir -p \"$L/glob/real/Cache\" \"$L/glob/outside/Cache\"
  ln -s real \"$L/glob/via\"; ln -s ../outside \"$L/glob/real/lnk\"
  mkdir -p \"$L/prune/holder/empty\" \"$L/target/inner\"
  ln -s ../../target \"$L/prune/holder/lnk\"; ln -s ../target \"$L/prune/asLink\"")
add_test(NAME community_links_cleanup COMMAND rm -rf ${COMMUNITY_LINKS})
set_tests_properties(community_links_setup PROPERTIES FIXTURES_SETUP community_links)
set_tests_properties(community_links_cleanup PROPERTIES FIXTURES_CLEANUP community_links)

tarnix_add_test(community_test
  SOURCES uCommunityDefs_test.cpp uCommunityMatch_test.cpp uCommunityPaths_test.cpp uCommunityDetect_test.cpp
          uCommunityRegistry_test.cpp uCommunityResolve_test.cpp uEmptyFolders_test.cpp
  LIBS tnx_engine
  FIXTURES community_links)
set_tests_properties(community_test PROPERTIES RESOURCE_LOCK "tnx_community_registry")

# Community entries and the cookie keep list through the whole engine: the prefix's real
# profile folders and registry, misc.dll for the cookie files, delete.bin beside the test.
tarnix_add_test(community_core_test
  SOURCES ${TARNIX_SOURCE_DIR}/tests/support/uCoreFixture.cpp ${TARNIX_SOURCE_DIR}/tests/support/uMessageSink.cpp
          uCommunityOptions_test.cpp uCoreCommunity_test.cpp uCoreCookies_test.cpp uCoreOverlap_test.cpp
  LIBS tnx_engine
  RUNTIME misc delete)

# The shipped definitions over a seeded profile of a current Windows in the prefix's real
# folders: its own list of junk places beside the files a user keeps. The stand-in browser
# runs under Chrome's program name.
add_executable(browser_standin browser_standin.cpp)
set_target_properties(browser_standin PROPERTIES OUTPUT_NAME chrome RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testlibs)
tarnix_add_test(shipped_profile_test
  SOURCES ${TARNIX_SOURCE_DIR}/tests/support/uCoreFixture.cpp ${TARNIX_SOURCE_DIR}/tests/support/uMessageSink.cpp
          uShippedProfile_test.cpp uShippedDefs_test.cpp
  LIBS tnx_engine
  RUNTIME misc delete browser_standin)
# It seeds the programs' folders of the prefix's own profile (tnx_user_appdata), which the
# system-services tests look for too.
set_tests_properties(shipped_profile_test PROPERTIES
  RESOURCE_LOCK "tnx_windows_folder;tnx_user_histories;tnx_mozilla;tnx_community_registry;tnx_user_appdata")

# The community file's download from the suite's loopback server.
tarnix_add_test(community_download_test
  SOURCES uCommunityDownload_test.cpp ${TARNIX_SOURCE_DIR}/tests/support/uHttpTestServer.cpp
  LIBS tnx_engine ws2_32)
