list(APPEND CORE_SOURCES
  ${SRC_DIR}/gbk.cpp
  ${SRC_DIR}/gbkorder.cpp
  ${SRC_DIR}/appdirs.cpp
  ${SRC_DIR}/listfile.cpp
  ${SRC_DIR}/defaultlists.cpp
  ${CMAKE_SOURCE_DIR}/resources/txt/txt.qrc)
