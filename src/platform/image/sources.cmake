list(APPEND CORE_SOURCES ${SRC_DIR}/bmp.cpp ${SRC_DIR}/picture.h ${SRC_DIR}/picture.cpp)
