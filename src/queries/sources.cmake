# Universal query family and statistics: statements and rules in the core, windows in the GUI library
list(APPEND CORE_SOURCES
  ${SRC_DIR}/querystatements.h ${SRC_DIR}/querystatements.cpp
  ${SRC_DIR}/statistics.h ${SRC_DIR}/statistics.cpp)
