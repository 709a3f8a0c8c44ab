# Unit information
list(APPEND GUI_SOURCES
  ${SRC_DIR}/unitinfo.h ${SRC_DIR}/unitinfo.cpp)
# Lookup lists window
list(APPEND GUI_SOURCES
  ${SRC_DIR}/basicdata.h ${SRC_DIR}/basicdata.cpp
  ${SRC_DIR}/commands.h ${SRC_DIR}/commands.cpp)
# Pinyin: THzSpell and its generated tables
list(APPEND CORE_SOURCES
  ${SRC_DIR}/hzspell.h ${SRC_DIR}/hzspell.cpp
  ${SRC_DIR}/hzspelltables.h ${SRC_DIR}/hzspelltables.cpp)
