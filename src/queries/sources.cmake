# Universal query family and statistics: statements and rules in the core, windows in the GUI library
list(APPEND CORE_SOURCES
  ${SRC_DIR}/querystatements.h ${SRC_DIR}/querystatements.cpp
  ${SRC_DIR}/statistics.h ${SRC_DIR}/statistics.cpp)
list(APPEND GUI_SOURCES
  ${SRC_DIR}/queryform.h ${SRC_DIR}/queryform.cpp
  ${SRC_DIR}/familyforms.h ${SRC_DIR}/familyforms.cpp
  ${SRC_DIR}/statisticsform.h ${SRC_DIR}/statisticsform.cpp
  ${SRC_DIR}/statisticschart.h ${SRC_DIR}/statisticschart.cpp
  ${SRC_DIR}/commands.h ${SRC_DIR}/commands.cpp)
