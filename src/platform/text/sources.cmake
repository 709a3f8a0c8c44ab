list(APPEND CORE_SOURCES
  ${SRC_DIR}/gbk.cpp
  ${SRC_DIR}/gbkorder.cpp
  ${SRC_DIR}/appdirs.cpp
  ${SRC_DIR}/cmdline.h ${SRC_DIR}/cmdline.cpp
  ${SRC_DIR}/listfile.cpp
  ${SRC_DIR}/defaultlists.cpp
  ${SRC_DIR}/hzspell.h ${SRC_DIR}/hzspell.cpp
  ${SRC_DIR}/hzspelltables.h ${SRC_DIR}/hzspelltables.cpp
  ${CMAKE_SOURCE_DIR}/resources/txt/txt.qrc)
# Only this file needs the version; a definition for the whole library would rebuild all of it.
set_source_files_properties(${SRC_DIR}/cmdline.cpp PROPERTIES COMPILE_DEFINITIONS HR_VERSION="${PROJECT_VERSION}")
