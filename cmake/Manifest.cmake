# tarnix_manifest(<target> [ADMIN]): gives a windowed program its application manifest:
# common controls v6, per-monitor DPI awareness, every Windows from Vista on as a supported OS,
# and the execution level (requireAdministrator with ADMIN, else asInvoker).
function(tarnix_manifest target)
  cmake_parse_arguments(M "ADMIN" "" "" ${ARGN})
  if(M_ADMIN)
    set(TNX_EXECUTION_LEVEL requireAdministrator)
  else()
    set(TNX_EXECUTION_LEVEL asInvoker)
  endif()
  set(TNX_MANIFEST_NAME ${target})
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/manifest-${target})
  configure_file(${TARNIX_SOURCE_DIR}/cmake/app.manifest.in ${_dir}/${target}.manifest @ONLY)
  file(WRITE ${_dir}/${target}-manifest.rc.tmp "1 24 \"${_dir}/${target}.manifest\"\n")
  configure_file(${_dir}/${target}-manifest.rc.tmp ${_dir}/${target}-manifest.rc COPYONLY)
  target_sources(${target} PRIVATE ${_dir}/${target}-manifest.rc)
  set_source_files_properties(${_dir}/${target}-manifest.rc PROPERTIES OBJECT_DEPENDS ${_dir}/${target}.manifest)
endfunction()
