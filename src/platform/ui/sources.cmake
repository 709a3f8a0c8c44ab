list(APPEND GUI_SOURCES
  ${SRC_DIR}/dialogs.h ${SRC_DIR}/dialogs.cpp ${SRC_DIR}/formlayout.h
  ${SRC_DIR}/dbcontrols.h ${SRC_DIR}/dbcontrols.cpp
  ${SRC_DIR}/accessnames.h ${SRC_DIR}/accessnames.cpp
  ${SRC_DIR}/conflictdialog.h ${SRC_DIR}/conflictdialog.cpp)
# The child-window kit and the error box for exceptions that leave an event handler.
list(APPEND GUI_SOURCES
  ${SRC_DIR}/application.h ${SRC_DIR}/application.cpp
  ${SRC_DIR}/childforms.h ${SRC_DIR}/childforms.cpp)
# Keys that behave as on the desktop the windows were first drawn for.
list(APPEND GUI_SOURCES ${SRC_DIR}/buttonkeys.h ${SRC_DIR}/buttonkeys.cpp)
