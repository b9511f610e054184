# The XML file layer and the configuration, tested in a program folder of their own, where
# "tarnix.xml" and "tarnix.ini" are made and removed by each test.
tarnix_add_test(config_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/XMLFile_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/uConfig_test.cpp
  LIBS tnx_config)
