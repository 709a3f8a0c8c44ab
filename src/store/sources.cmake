list(APPEND CORE_SOURCES ${SRC_DIR}/schema.h ${SRC_DIR}/schema.cpp
  ${SRC_DIR}/regioncodes.h ${SRC_DIR}/regioncodes.cpp
  ${CMAKE_SOURCE_DIR}/resources/regions/regions.qrc)
# Lookup lists
list(APPEND CORE_SOURCES
  ${SRC_DIR}/lookuplists.h ${SRC_DIR}/lookuplists.cpp)
