# Native fuzz target of the language file reader.
fuzz_target(fuzz_lngfile ${ROOT}/src/lng/fuzz_lngfile.cpp)
target_sources(fuzz_lngfile PRIVATE ${ROOT}/src/lng/uLngFile.cpp)
target_include_directories(fuzz_lngfile PRIVATE ${ROOT}/src/lng)
