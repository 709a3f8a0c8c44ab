list(APPEND CORE_SOURCES
  ${SRC_DIR}/idnumber.h ${SRC_DIR}/idnumber.cpp)

# Department tree and records centre
list(APPEND CORE_SOURCES
  ${SRC_DIR}/treenodes.h ${SRC_DIR}/treenodes.cpp
  ${SRC_DIR}/centrestatements.h ${SRC_DIR}/centrestatements.cpp
  ${SRC_DIR}/employeerules.h ${SRC_DIR}/employeerules.cpp)
list(APPEND GUI_SOURCES
  ${SRC_DIR}/treeview.h ${SRC_DIR}/treeview.cpp
  ${SRC_DIR}/nodedialog.h ${SRC_DIR}/nodedialog.cpp
  ${SRC_DIR}/treepicker.h ${SRC_DIR}/treepicker.cpp
  ${SRC_DIR}/importdepartments.h ${SRC_DIR}/importdepartments.cpp)
list(APPEND GUI_SOURCES
  ${SRC_DIR}/recordshooks.h ${SRC_DIR}/commands.h
  ${SRC_DIR}/recordscentre.h ${SRC_DIR}/recordscentre.cpp)
# Employee record form
list(APPEND GUI_SOURCES
  ${SRC_DIR}/lookupboxes.h ${SRC_DIR}/lookupboxes.cpp
  ${SRC_DIR}/dataform.h ${SRC_DIR}/dataform.cpp)

# Employee sub-records: the seven tabs and their editing windows
list(APPEND GUI_SOURCES
  ${SRC_DIR}/subrecords.h ${SRC_DIR}/subrecords.cpp
  ${SRC_DIR}/subrecordpage.h ${SRC_DIR}/subrecordpage.cpp
  ${SRC_DIR}/subrecordform.h ${SRC_DIR}/subrecordform.cpp
  ${SRC_DIR}/workresume.h ${SRC_DIR}/workresume.cpp
  ${SRC_DIR}/society.h ${SRC_DIR}/society.cpp
  ${SRC_DIR}/training.h ${SRC_DIR}/training.cpp
  ${SRC_DIR}/prize.h ${SRC_DIR}/prize.cpp
  ${SRC_DIR}/test.h ${SRC_DIR}/test.cpp
  ${SRC_DIR}/transfer.h ${SRC_DIR}/transfer.cpp
  ${SRC_DIR}/changes.h ${SRC_DIR}/changes.cpp)
