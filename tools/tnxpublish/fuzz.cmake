# Native fuzz targets of the update formats the client reads from the server: the catalogue
# reader and the archive header reader (their seeds are this tool's own output).
add_library(fuzz_update_lib STATIC
  ${ROOT}/src/updatecore/uCatalogue.cpp
  ${ROOT}/src/updatecore/uVersionStamp.cpp
  ${ROOT}/src/updatecore/uArchive.cpp
  ${ROOT}/src/updatecore/uMD5.cpp)
target_include_directories(fuzz_update_lib PUBLIC ${ROOT}/src/updatecore)
target_compile_options(fuzz_update_lib PRIVATE -g -O1 -fsanitize=fuzzer-no-link,address,undefined)
target_link_libraries(fuzz_update_lib PUBLIC fuzz_shared)

fuzz_target(fuzz_catalogue ${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz_catalogue.cpp fuzz_update_lib)
fuzz_target(fuzz_archive ${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz_archive.cpp fuzz_update_lib)
