# Native fuzz target of the community definitions reader (and the matchers it feeds).
fuzz_target(fuzz_community_defs ${ROOT}/src/engine/fuzz_community_defs.cpp)
target_sources(fuzz_community_defs PRIVATE ${ROOT}/src/engine/uCommunityDefs.cpp ${ROOT}/src/engine/uCommunityMatch.cpp
               ${ROOT}/src/shared/uIniFile.cpp ${ROOT}/src/shared/uConfinedFolder.cpp
               ${ROOT}/src/shared/uDelimited.cpp ${ROOT}/src/shared/uStableSort.cpp)
target_include_directories(fuzz_community_defs PRIVATE ${ROOT}/src/engine)
