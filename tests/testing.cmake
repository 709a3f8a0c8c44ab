# hr_test(<name> CORE|GUI <sources...>)
# Each test program gets a folder of its own, so that the folder beside the
# test binary can serve as a private program folder (data/, txt/, reports/).
function(hr_test name kind)
  if(kind STREQUAL "CORE")
    add_executable(${name} ${ARGN})
  else()
    add_executable(${name} ${ARGN} ${CMAKE_SOURCE_DIR}/tests/serverchoice.cpp)
  endif()
  if(kind STREQUAL "CORE")
    target_link_libraries(${name} PRIVATE hrcore Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE hrgui Qt6::Test)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin/${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;HR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The throw-away database server the "…_server" entries run against; CTest starts it before the
# first of them and stops it after the last.
set(HR_PG_TEST_DIR ${CMAKE_BINARY_DIR}/pg-test)
add_test(NAME pg_server_start COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/pg-test-server.sh start ${HR_PG_TEST_DIR})
add_test(NAME pg_server_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/pg-test-server.sh stop ${HR_PG_TEST_DIR})
set_tests_properties(pg_server_start PROPERTIES FIXTURES_SETUP pg_server TIMEOUT 120)
set_tests_properties(pg_server_stop PROPERTIES FIXTURES_CLEANUP pg_server TIMEOUT 120)

# hr_server_test(<name>): the test <name> once more, on the test server (one at a time: they share
# its database).
function(hr_server_test name)
  add_test(NAME ${name}_server COMMAND ${name})
  set_tests_properties(${name}_server PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED pg_server RESOURCE_LOCK pg_server
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;HR_SOURCE_DIR=${CMAKE_SOURCE_DIR};HR_TEST_SERVER=host=${HR_PG_TEST_DIR} dbname=hr user=hr")
endfunction()
