list(APPEND GUI_SOURCES
  ${SRC_DIR}/preview.h ${SRC_DIR}/preview.cpp
  ${SRC_DIR}/reportprint.h ${SRC_DIR}/reportprint.cpp)
