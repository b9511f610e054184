# The XML file layer and the configuration, tested in a program folder of their own, where
# "tarnix.xml" and "tarnix.ini" are made and removed by each test.
# config_saver: a second run that saves the options, killed in the middle of it or side by side
# with another.
add_executable(config_saver ${CMAKE_CURRENT_SOURCE_DIR}/config_saver.cpp)
target_link_libraries(config_saver PRIVATE tnx_config)
set_target_properties(config_saver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testlibs)
tarnix_add_test(config_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/XMLFile_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/uConfig_test.cpp
  LIBS tnx_config
  RUNTIME config_saver)
