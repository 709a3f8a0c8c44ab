list(APPEND CORE_SOURCES
  ${SRC_DIR}/gbk.cpp
  ${SRC_DIR}/gbkorder.cpp
  ${SRC_DIR}/appdirs.cpp
  ${SRC_DIR}/listfile.cpp
  ${SRC_DIR}/defaultlists.cpp
  ${SRC_DIR}/hzspell.h ${SRC_DIR}/hzspell.cpp
  ${SRC_DIR}/hzspelltables.h ${SRC_DIR}/hzspelltables.cpp
  ${CMAKE_SOURCE_DIR}/resources/txt/txt.qrc)
