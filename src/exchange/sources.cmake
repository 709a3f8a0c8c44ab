list(APPEND CORE_SOURCES
  ${SRC_DIR}/xlsfile.h ${SRC_DIR}/xlsfile.cpp
  ${SRC_DIR}/gridsheet.h ${SRC_DIR}/gridsheet.cpp)
list(APPEND GUI_SOURCES
  ${SRC_DIR}/preview.h ${SRC_DIR}/preview.cpp
  ${SRC_DIR}/reportprint.h ${SRC_DIR}/reportprint.cpp
  ${SRC_DIR}/xlsexport.h ${SRC_DIR}/xlsexport.cpp
  ${SRC_DIR}/gridtoexcel.h ${SRC_DIR}/gridtoexcel.cpp)
