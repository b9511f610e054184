# Fuzz target of delete.bin's command-line parser.
fuzz_target(fuzz_delete_args ${ROOT}/src/delete/fuzz_delete_args.cpp)
target_sources(fuzz_delete_args PRIVATE ${ROOT}/src/delete/uDeleteArgs.cpp)
target_include_directories(fuzz_delete_args PRIVATE ${ROOT}/src/delete)
