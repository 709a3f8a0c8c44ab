# Unit information
list(APPEND GUI_SOURCES
  ${SRC_DIR}/unitinfo.h ${SRC_DIR}/unitinfo.cpp)
