list(APPEND CORE_SOURCES
  ${SRC_DIR}/idnumber.cpp
  ${SRC_DIR}/regioncodes.cpp
  ${CMAKE_SOURCE_DIR}/resources/regions/regions.qrc)
