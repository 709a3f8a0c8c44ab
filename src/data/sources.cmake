# The data modules: every table, query and data source the windows share, and the installation.
list(APPEND GUI_SOURCES
  ${SRC_DIR}/datamodules.h ${SRC_DIR}/datamodules.cpp ${SRC_DIR}/server.h ${SRC_DIR}/server.cpp
  ${SRC_DIR}/copy.h ${SRC_DIR}/copy.cpp ${SRC_DIR}/startcheck.h ${SRC_DIR}/startcheck.cpp)
