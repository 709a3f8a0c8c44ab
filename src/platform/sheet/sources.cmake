list(APPEND CORE_SOURCES
  ${SRC_DIR}/xlswriter.h ${SRC_DIR}/xlswriter.cpp
  ${SRC_DIR}/biff2reader.h ${SRC_DIR}/biff2reader.cpp
  ${SRC_DIR}/sheetreader.h ${SRC_DIR}/sheetreader.cpp ${SRC_DIR}/rowreaders.h
  ${SRC_DIR}/biff8reader.cpp ${SRC_DIR}/numberformat.h ${SRC_DIR}/numberformat.cpp
  ${SRC_DIR}/xlsxreader.cpp ${SRC_DIR}/tabtextreader.cpp
  ${SRC_DIR}/workbookwriter.h ${SRC_DIR}/workbookwriter.cpp)
