# GoogleTest built with the cross compiler, and the helper that declares one test executable.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -w)
  endif()
endforeach()

# tarnix_add_test(<name> SOURCES ... [LIBS ...] [RUNTIME targets...] [LABELS ...] [DISPLAY]
#                 [TIMEOUT s] [FIXTURES ...] [DEPENDS targets...])
# One GoogleTest executable, run as one ctest test under Wine. Each test executable lives in a
# program folder of its own, T:\tests\<name>\, so that tests running side by side never share
# "tarnix.xml", "traces" or "defines\". RUNTIME copies the named binaries (misc, lng, ...) next to
# it after each build. DISPLAY marks a test that needs an X display; the test command then
# starts Xvfb for the run. Such a test gets the windowed programs' manifest (common controls v6)
# and holds the resource lock tnx_display: window tests share the virtual desktop, the focus and
# whole-screen screenshots, so they never run side by side.
function(tarnix_add_test name)
  cmake_parse_arguments(T "DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES;DEPENDS;RUNTIME" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main gmock)
  target_include_directories(${name} PRIVATE ${TARNIX_SOURCE_DIR}/tests/support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARNIX_PROGRAM_DIR}/tests/${name})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # The copies follow their binaries: a library rebuilt without the test being relinked is
  # copied again too.
  set(_copies)
  foreach(rt ${T_RUNTIME})
    set(_copy ${CMAKE_CURRENT_BINARY_DIR}/${name}.${rt}.copied)
    add_custom_command(OUTPUT ${_copy}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNIX_PROGRAM_DIR}/tests/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${rt}> ${TARNIX_PROGRAM_DIR}/tests/${name}/
      COMMAND ${CMAKE_COMMAND} -E touch ${_copy}
      DEPENDS ${rt} $<TARGET_FILE:${rt}>
      VERBATIM)
    list(APPEND _copies ${_copy})
  endforeach()
  if(_copies)
    add_custom_target(${name}_runtime ALL DEPENDS ${_copies})
    add_dependencies(${name} ${name}_runtime)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set(labels wine ${T_LABELS})
  if(T_DISPLAY)
    list(APPEND labels display)
    tarnix_manifest(${name})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK tnx_display)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT TNX_WINE_CAPTURE=1)
  if(T_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
endfunction()

# tarnix_add_window_test(<name> SCRIPT <file.tnx> [DEPENDS targets...] [TIMEOUT s])
# An end-to-end window test: the driver tnxdrive (tests/driver) runs the script against the real
# programs of the program folder in the test prefix, on the test display. The script is copied to
# T:\tests\driver\<name>.tnx; its screenshots land in <build>/bin/screenshots/<name>/ with a
# contact sheet (contact-sheet.png) of them all.
function(tarnix_add_window_test name)
  cmake_parse_arguments(W "" "SCRIPT;TIMEOUT" "DEPENDS" ${ARGN})
  get_filename_component(_script ${W_SCRIPT} ABSOLUTE)
  configure_file(${_script} ${TARNIX_PROGRAM_DIR}/tests/driver/${name}.tnx COPYONLY)
  add_test(NAME ${name}
           COMMAND sh ${TARNIX_SOURCE_DIR}/tests/driver/run-driver.sh ${CMAKE_BINARY_DIR}/wine-run
                   ${TARNIX_PROGRAM_DIR} ${name})
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "wine;display;e2e" TIMEOUT ${W_TIMEOUT}
                       RESOURCE_LOCK tnx_display ENVIRONMENT TNX_WINE_CAPTURE=1)
endfunction()
