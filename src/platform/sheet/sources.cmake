list(APPEND CORE_SOURCES
  ${SRC_DIR}/xlswriter.h ${SRC_DIR}/xlswriter.cpp
  ${SRC_DIR}/biff2reader.h ${SRC_DIR}/biff2reader.cpp
  ${SRC_DIR}/workbookwriter.h ${SRC_DIR}/workbookwriter.cpp)
