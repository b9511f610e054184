# System libraries the programs need for one command only (the update download, the signature
# check) are delay-loaded: Windows maps such a library at the first call into it instead of at
# every start, where each costs the window's start tens of milliseconds under Wine.
#
# tarnix_delay_import(<lib> <dll>) defines the target tnx_delay_<lib>, linked in place of <lib>:
# an import library of every entry point of the toolchain's lib<lib>.a, made with dlltool's
# delay-load form, and the toolchain's delay-load helper.
find_program(TNX_DLLTOOL NAMES ${MINGW_PREFIX}-dlltool REQUIRED)
find_program(TNX_NM NAMES ${MINGW_PREFIX}-nm REQUIRED)

function(tarnix_delay_import lib dll)
  find_library(TNX_IMPORT_${lib} NAMES lib${lib}.a REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/delayimp)
  set(def ${dir}/${lib}.def)
  set(out ${dir}/lib${lib}_delay.a)
  if(NOT EXISTS ${out} OR ${TNX_IMPORT_${lib}} IS_NEWER_THAN ${out})
    file(MAKE_DIRECTORY ${dir})
    execute_process(COMMAND ${TNX_NM} ${TNX_IMPORT_${lib}} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot list ${TNX_IMPORT_${lib}}")
    endif()
    # Every import stub names its entry as __imp__<name>[@<bytes of arguments>].
    string(REGEX MATCHALL " I __imp__[^\r\n]+" imports "${symbols}")
    set(exports "")
    foreach(i IN LISTS imports)
      string(REPLACE " I __imp__" "" name "${i}")
      list(APPEND exports "${name}")
    endforeach()
    list(REMOVE_DUPLICATES exports)
    list(SORT exports)
    list(LENGTH exports count)
    if(count EQUAL 0)
      message(FATAL_ERROR "no entry points found in ${TNX_IMPORT_${lib}}")
    endif()
    list(JOIN exports "\n" lines)
    file(WRITE ${def} "LIBRARY ${dll}\nEXPORTS\n${lines}\n")
    # -k: the library exports the names without their stdcall decoration, as Windows' DLLs do.
    execute_process(COMMAND ${TNX_DLLTOOL} -k --input-def ${def} --dllname ${dll} --output-delaylib ${out}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dlltool could not make the delay-load library of ${dll}")
    endif()
  endif()
  add_library(tnx_delay_${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(tnx_delay_${lib} PROPERTIES IMPORTED_LOCATION ${out} INTERFACE_LINK_LIBRARIES delayimp)
endfunction()

tarnix_delay_import(winhttp winhttp.dll)
tarnix_delay_import(bcrypt bcrypt.dll)
