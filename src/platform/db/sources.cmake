list(APPEND CORE_SOURCES
  ${SRC_DIR}/sqlerror.h ${SRC_DIR}/enginetext.h ${SRC_DIR}/enginetext.cpp ${SRC_DIR}/engine.h ${SRC_DIR}/engine.cpp
  ${SRC_DIR}/sqliteengine.h ${SRC_DIR}/sqliteengine.cpp
  ${SRC_DIR}/sqltokens.h ${SRC_DIR}/sqltokens.cpp ${SRC_DIR}/pgdialect.h ${SRC_DIR}/pgdialect.cpp
  ${SRC_DIR}/secret.h ${SRC_DIR}/secret.cpp
  ${SRC_DIR}/pgengine.h ${SRC_DIR}/pgengine.cpp
  ${SRC_DIR}/database.h ${SRC_DIR}/database.cpp
  ${SRC_DIR}/dataset.h ${SRC_DIR}/dataset.cpp)
