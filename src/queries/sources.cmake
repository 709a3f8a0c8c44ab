# Universal query family, statistics and expiry reminders: statements and rules in the core, windows in the GUI library
list(APPEND CORE_SOURCES
  ${SRC_DIR}/querystatements.h ${SRC_DIR}/querystatements.cpp
  ${SRC_DIR}/statistics.h ${SRC_DIR}/statistics.cpp
  ${SRC_DIR}/remindstatements.h ${SRC_DIR}/remindstatements.cpp)
list(APPEND GUI_SOURCES
  ${SRC_DIR}/queryform.h ${SRC_DIR}/queryform.cpp
  ${SRC_DIR}/familyforms.h ${SRC_DIR}/familyforms.cpp
  ${SRC_DIR}/statisticsform.h ${SRC_DIR}/statisticsform.cpp
  ${SRC_DIR}/statisticschart.h ${SRC_DIR}/statisticschart.cpp
  ${SRC_DIR}/remind.h ${SRC_DIR}/remind.cpp
  ${SRC_DIR}/remindnotice.h ${SRC_DIR}/remindnotice.cpp
  ${SRC_DIR}/commands.h ${SRC_DIR}/commands.cpp)
