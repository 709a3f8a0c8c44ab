# The report engine draws with Qt Gui and shows its own widgets, so it lives in the GUI library.
list(APPEND GUI_SOURCES
  ${SRC_DIR}/reportdata.h ${SRC_DIR}/reportdata.cpp
  ${SRC_DIR}/reporttemplate.h ${SRC_DIR}/reporttemplate.cpp
  ${SRC_DIR}/preparedreport.h ${SRC_DIR}/preparedreport.cpp
  ${SRC_DIR}/reportbuilder.h ${SRC_DIR}/reportbuilder.cpp
  ${SRC_DIR}/report.h ${SRC_DIR}/report.cpp
  ${SRC_DIR}/previewcontrol.h ${SRC_DIR}/previewcontrol.cpp
  ${SRC_DIR}/previewwindow.h ${SRC_DIR}/previewwindow.cpp
  ${SRC_DIR}/printgrid.h ${SRC_DIR}/printgrid.cpp
  ${SRC_DIR}/datasetprovider.h ${SRC_DIR}/datasetprovider.cpp)
