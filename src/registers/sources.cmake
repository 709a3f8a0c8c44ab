# Unit information
list(APPEND GUI_SOURCES
  ${SRC_DIR}/unitinfo.h ${SRC_DIR}/unitinfo.cpp)
# Lookup lists window
list(APPEND GUI_SOURCES
  ${SRC_DIR}/basicdata.h ${SRC_DIR}/basicdata.cpp
  ${SRC_DIR}/commands.h ${SRC_DIR}/commands.cpp)
# Certificates: the save check and the batch import from FileData (shared with the address book)
list(APPEND CORE_SOURCES
  ${SRC_DIR}/fileimport.h ${SRC_DIR}/fileimport.cpp
  ${SRC_DIR}/certificates.h ${SRC_DIR}/certificates.cpp)
list(APPEND GUI_SOURCES
  ${SRC_DIR}/chitty.h ${SRC_DIR}/chitty.cpp
  ${SRC_DIR}/importboxes.h ${SRC_DIR}/importboxes.cpp)
# Address book: the card list, category tree and find rules; the three windows
list(APPEND CORE_SOURCES
  ${SRC_DIR}/addbookrules.h ${SRC_DIR}/addbookrules.cpp)
list(APPEND GUI_SOURCES
  ${SRC_DIR}/addressbook.h ${SRC_DIR}/addressbook.cpp
  ${SRC_DIR}/bnew.h ${SRC_DIR}/bnew.cpp
  ${SRC_DIR}/addtype.h ${SRC_DIR}/addtype.cpp)
