# Tests of the language binding (TLanguage over lng.dll and its stand-ins, and the shipped
# language files) and of the image library (TResHandler over tnxres.dll, the check-box strips).
tarnix_add_test(language_test
  SOURCES uLanguage_test.cpp ${TARNIX_SOURCE_DIR}/src/lng/uLngFile.cpp
  LIBS tnx_main
  RUNTIME lng ${TNX_FAKE_LNG_TARGETS}
  DEPENDS tnx_data)
target_include_directories(language_test PRIVATE ${TARNIX_SOURCE_DIR}/src/lng)

# Links the check-box strips as the cleaner does, so that they are resources of its own module.
tarnix_add_test(resources_test
  SOURCES uResources_test.cpp
  LIBS tnx_main tnx_checkboxes gdi32
  RUNTIME tnxres)
