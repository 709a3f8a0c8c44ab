list(APPEND CORE_SOURCES ${SRC_DIR}/schema.h ${SRC_DIR}/schema.cpp)
