# Fuzz targets of misc.dll's parsers: cookie definitions and cookie files, "profiles.ini", the
# ".dbx" header.
fuzz_target(fuzz_cookies ${ROOT}/src/misc/fuzz_cookies.cpp)
target_sources(fuzz_cookies PRIVATE ${ROOT}/src/misc/uCookieDefs.cpp)
fuzz_target(fuzz_profiles_ini ${ROOT}/src/misc/fuzz_profiles_ini.cpp)
target_sources(fuzz_profiles_ini PRIVATE ${ROOT}/src/misc/uMozProfilesIni.cpp)
fuzz_target(fuzz_dbx ${ROOT}/src/misc/fuzz_dbx.cpp)
target_sources(fuzz_dbx PRIVATE ${ROOT}/src/misc/uDbxHeader.cpp)
foreach(t fuzz_cookies fuzz_profiles_ini fuzz_dbx)
  target_include_directories(${t} PRIVATE ${ROOT}/src/misc)
endforeach()
