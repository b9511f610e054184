# The release: lean shipped binaries, their program folder as it is installed (signed when a
# certificate is configured) and setup.exe, built in a build folder of its own (scripts/release.sh).
option(TARNIX_RELEASE "Build the release: lean shipped binaries, the signed program folder and setup.exe" OFF)
# Not a secret: the path of the certificate file. Its password is read from the environment
# (TARNIX_SIGN_PASSWORD) while the build signs, and never reaches the cache or a command line.
set(TARNIX_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file of the code-signing certificate; empty: no signature")
set(TARNIX_SIGN_TIMESTAMP "" CACHE STRING "RFC 3161 time-stamping server for the signatures (optional)")

if(TARNIX_RELEASE)
  # Every function and datum in a section of its own, so the linker can drop what nothing uses.
  add_compile_options(-ffunction-sections -fdata-sections)
  # The whole program is optimised at link time: only what is reachable is compiled, and small
  # functions of one library are inlined into another. The linker's section collection cannot do
  # this alone here: ld keeps every .eh_frame of a PE object, and an object's one unwind table
  # points at all of its functions, so every function of a linked object stays. One partition:
  # GCC 12's partitioned link-time compilation of this tree stops with an internal compiler error
  # (binds_to_current_def_p) in dead store elimination.
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-flto;-flto-partition=one>")
  add_link_options(-flto -flto-partition=one)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-include;${TARNIX_SOURCE_DIR}/cmake/release-strings.h>")
  add_link_options(-s -Wl,--gc-sections
    # The C++ runtime's default terminate handler prints the type of the exception that nobody
    # caught, which drags the whole demangler and a printf into every binary (about 75 KB). A
    # GUI program or a DLL has no standard error to print it on: an uncaught exception aborts.
    "$<$<LINK_LANGUAGE:CXX>:-Wl,--defsym,__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort>")
endif()

# tarnix_for_speed(<source>...): sources of the calling folder whose code runs once per file of a
# scan or clean (the walk, masks, records, the clean), compiled in the release for speed (-O2,
# after the size flags, so it wins) while the rest stays small. Link-time optimisation keeps each
# function's own level. Outside the release it does nothing: the test build is optimised whole.
function(tarnix_for_speed)
  if(TARNIX_RELEASE)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O2)
  endif()
endfunction()

# tarnix_ship(<target>...): the binary goes into the program folder of the release and setup.exe,
# is signed with the release and appears in the size report. It must carry a version resource
# (tarnix_version_resource); one without gets the product's, named after its file.
function(tarnix_ship)
  foreach(t ${ARGN})
    get_property(shipped GLOBAL PROPERTY TARNIX_SHIPPED_TARGETS)
    if(NOT t IN_LIST shipped)
      set_property(GLOBAL APPEND PROPERTY TARNIX_SHIPPED_TARGETS ${t})
    endif()
  endforeach()
endfunction()

# The release's program folder and setup.exe, from every shipped target and the shipped data.
# Called once at the end of the top-level list file, when every target exists.
function(tarnix_release_targets)
  # The windowed cleaner and the updater join the release as soon as the tree defines them.
  foreach(t tarnix update)
    if(TARGET ${t})
      tarnix_ship(${t})
    endif()
  endforeach()
  get_property(shipped GLOBAL PROPERTY TARNIX_SHIPPED_TARGETS)
  foreach(t ${shipped})
    get_target_property(has_version ${t} TARNIX_VERSION_RESOURCE)
    if(NOT has_version)
      get_target_property(name ${t} OUTPUT_NAME)
      get_target_property(suffix ${t} SUFFIX)
      get_target_property(type ${t} TYPE)
      if(NOT name)
        set(name ${t})
      endif()
      if(NOT suffix)
        set(suffix .exe)
        if(type STREQUAL "SHARED_LIBRARY")
          set(suffix .dll)
        endif()
      endif()
      tarnix_version_resource(${t} "${TARNIX_PRODUCT}" "${name}${suffix}")
    endif()
  endforeach()
  if(NOT TARNIX_RELEASE)
    return()
  endif()

  find_program(TARNIX_MAKENSIS makensis REQUIRED)
  if(TARNIX_SIGN_PKCS12)
    find_program(TARNIX_OSSLSIGNCODE osslsigncode REQUIRED)
  endif()

  # release-files.txt: one line per file of the program folder, "kind|source|name in the folder";
  # kind "bin" is signed. The data files are those data/ copies into the build's program folder.
  set(lines "")
  set(depends "")
  foreach(t ${shipped})
    string(APPEND lines "bin|$<TARGET_FILE:${t}>|$<TARGET_FILE_NAME:${t}>\n")
    list(APPEND depends ${t})
  endforeach()
  file(GLOB_RECURSE data CONFIGURE_DEPENDS RELATIVE ${TARNIX_SOURCE_DIR}/data
       ${TARNIX_SOURCE_DIR}/data/defines/* ${TARNIX_SOURCE_DIR}/data/languages/*)
  list(SORT data)
  foreach(f ${data})
    string(APPEND lines "data|${TARNIX_SOURCE_DIR}/data/${f}|${f}\n")
    list(APPEND depends ${TARNIX_SOURCE_DIR}/data/${f})
  endforeach()
  foreach(f LICENSE.txt installer/README.txt)
    get_filename_component(name ${f} NAME)
    string(APPEND lines "data|${TARNIX_SOURCE_DIR}/${f}|${name}\n")
    list(APPEND depends ${TARNIX_SOURCE_DIR}/${f})
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/release-files.txt CONTENT "${lines}")

  # release.nsh: what the installer script needs to know of this release.
  set(nsh "; Generated by cmake/Release.cmake: the files and version of this release.\n")
  string(APPEND nsh "!define TNX_VERSION \"${TARNIX_VERSION}\"\n")
  string(APPEND nsh "!define TNX_VERSION_MAJOR ${TARNIX_VERSION_MAJOR}\n")
  string(APPEND nsh "!define TNX_VERSION_MINOR ${TARNIX_VERSION_MINOR}\n")
  string(APPEND nsh "!define TNX_PRODUCT \"${TARNIX_PRODUCT}\"\n")
  string(APPEND nsh "!define TNX_COMPANY \"${TARNIX_COMPANY}\"\n")
  string(APPEND nsh "!define TNX_COPYRIGHT \"${TARNIX_COPYRIGHT}\"\n")
  string(APPEND nsh "!define TNX_DIST \"${CMAKE_BINARY_DIR}/dist\"\n")
  # The installer's own pictures, drawn by tools/pictures/pictures.py (resources/CMakeLists.txt).
  set(setup_icon ${CMAKE_BINARY_DIR}/resources/icon/tarnix.ico)
  set(setup_welcome ${CMAKE_BINARY_DIR}/resources/setup/welcome.bmp)
  string(APPEND nsh "!define TNX_ICON \"${setup_icon}\"\n")
  string(APPEND nsh "!define TNX_WELCOME_BITMAP \"${setup_welcome}\"\n")
  list(APPEND depends ${setup_icon} ${setup_welcome})
  if("tarnix" IN_LIST shipped)
    string(APPEND nsh "!define TNX_HAS_CLEANER\n")
  endif()
  # Files are listed one by one, so that the uninstaller removes exactly what was installed.
  set(install_lines "!macro TNX_INSTALL_FILES\n  SetOutPath \"$INSTDIR\"\n")
  set(uninstall_lines "!macro TNX_UNINSTALL_FILES\n")
  set(binaries_lines "!macro TNX_FOR_EACH_BINARY MACRO\n")
  foreach(t ${shipped})
    string(APPEND install_lines "  File \"${CMAKE_BINARY_DIR}/dist/$<TARGET_FILE_NAME:${t}>\"\n")
    string(APPEND uninstall_lines "  Delete \"$INSTDIR\\$<TARGET_FILE_NAME:${t}>\"\n")
    string(APPEND binaries_lines "  !insertmacro \${MACRO} \"$<TARGET_FILE_NAME:${t}>\"\n")
  endforeach()
  foreach(f LICENSE.txt README.txt)
    string(APPEND install_lines "  File \"${CMAKE_BINARY_DIR}/dist/${f}\"\n")
    string(APPEND uninstall_lines "  Delete \"$INSTDIR\\${f}\"\n")
  endforeach()
  set(folders "")
  foreach(f ${data})
    get_filename_component(folder ${f} DIRECTORY)
    if(NOT folder IN_LIST folders)
      list(APPEND folders ${folder})
      string(REPLACE "/" "\\" wfolder ${folder})
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\\${wfolder}\"\n")
    endif()
    string(REPLACE "/" "\\" wf ${f})
    string(APPEND install_lines "  File \"${CMAKE_BINARY_DIR}/dist/${f}\"\n")
    string(APPEND uninstall_lines "  Delete \"$INSTDIR\\${wf}\"\n")
  endforeach()
  list(REVERSE folders)
  foreach(folder ${folders})
    string(REPLACE "/" "\\" wfolder ${folder})
    string(APPEND uninstall_lines "  RMDir \"$INSTDIR\\${wfolder}\"\n")
  endforeach()
  string(APPEND install_lines "  SetOutPath \"$INSTDIR\"\n!macroend\n")
  string(APPEND uninstall_lines "!macroend\n")
  string(APPEND binaries_lines "!macroend\n")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/release.nsh
       CONTENT "${nsh}${install_lines}${uninstall_lines}${binaries_lines}")

  set(setup_sources installer/tarnix.nsi installer/build-setup.sh installer/sign.sh)
  list(TRANSFORM setup_sources PREPEND ${TARNIX_SOURCE_DIR}/)
  if(TARNIX_SIGN_PKCS12)
    list(APPEND setup_sources ${TARNIX_SIGN_PKCS12})
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/setup.exe
    COMMAND ${CMAKE_COMMAND} -E env "TARNIX_SIGN_PKCS12=${TARNIX_SIGN_PKCS12}"
            "TARNIX_SIGN_TIMESTAMP=${TARNIX_SIGN_TIMESTAMP}" "TARNIX_SIGN_NAME=${TARNIX_PRODUCT}"
            sh ${TARNIX_SOURCE_DIR}/installer/build-setup.sh ${CMAKE_BINARY_DIR} ${TARNIX_MAKENSIS}
    DEPENDS ${depends} ${setup_sources} ${CMAKE_BINARY_DIR}/release-files.txt ${CMAKE_BINARY_DIR}/release.nsh
    COMMENT "Assembling the program folder, signing it and building setup.exe"
    VERBATIM)
  add_custom_target(setup ALL DEPENDS ${CMAKE_BINARY_DIR}/setup.exe)
  add_dependencies(setup tnx_setup_pictures)

  # tarnix.msi: the same program folder as a Windows Installer package, for deployment tools.
  find_program(TARNIX_WIXL wixl REQUIRED)
  set(msi_sources installer/tarnix.wxs installer/build-msi.sh installer/sign.sh)
  list(TRANSFORM msi_sources PREPEND ${TARNIX_SOURCE_DIR}/)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tarnix.msi
    COMMAND ${CMAKE_COMMAND} -E env "TARNIX_SIGN_PKCS12=${TARNIX_SIGN_PKCS12}"
            "TARNIX_SIGN_TIMESTAMP=${TARNIX_SIGN_TIMESTAMP}" "TARNIX_SIGN_NAME=${TARNIX_PRODUCT}"
            "TARNIX_WIXL=${TARNIX_WIXL}"
            sh ${TARNIX_SOURCE_DIR}/installer/build-msi.sh ${CMAKE_BINARY_DIR} ${TARNIX_VERSION} ${TARNIX_PRODUCT}
               ${TARNIX_COMPANY} ${TARNIX_COPYRIGHT}
    DEPENDS ${CMAKE_BINARY_DIR}/setup.exe ${msi_sources}
    COMMENT "Building and signing tarnix.msi"
    VERBATIM)
  add_custom_target(msi ALL DEPENDS ${CMAKE_BINARY_DIR}/tarnix.msi)
endfunction()
