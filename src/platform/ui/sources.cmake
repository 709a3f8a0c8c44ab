list(APPEND GUI_SOURCES ${SRC_DIR}/dialogs.h ${SRC_DIR}/dialogs.cpp)
