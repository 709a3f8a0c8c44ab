list(APPEND CORE_SOURCES ${SRC_DIR}/schema.h ${SRC_DIR}/schema.cpp)
# Lookup lists and the basic-data window
list(APPEND GUI_SOURCES
  ${SRC_DIR}/lookuplists.h ${SRC_DIR}/lookuplists.cpp
  ${SRC_DIR}/basicdata.h ${SRC_DIR}/basicdata.cpp)
