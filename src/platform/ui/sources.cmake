list(APPEND GUI_SOURCES
  ${SRC_DIR}/dialogs.h ${SRC_DIR}/dialogs.cpp ${SRC_DIR}/formlayout.h
  ${SRC_DIR}/dbcontrols.h ${SRC_DIR}/dbcontrols.cpp)
