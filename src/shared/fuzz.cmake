# Native fuzz targets of the shared helpers that are not part of fuzz_shared.
add_library(fuzz_inifile_lib STATIC ${ROOT}/src/shared/uIniFile.cpp)
target_include_directories(fuzz_inifile_lib PUBLIC ${ROOT}/src/shared)
target_compile_options(fuzz_inifile_lib PRIVATE -g -O1 -fsanitize=fuzzer-no-link,address,undefined)
target_link_libraries(fuzz_inifile_lib PUBLIC fuzz_shared)

fuzz_target(fuzz_inifile ${ROOT}/src/shared/uIniFile.fuzz.cpp fuzz_inifile_lib)
