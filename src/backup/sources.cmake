list(APPEND CORE_SOURCES
  ${SRC_DIR}/backup.h ${SRC_DIR}/backup.cpp)
list(APPEND GUI_SOURCES
  ${SRC_DIR}/bakform.h ${SRC_DIR}/bakform.cpp)
