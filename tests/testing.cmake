# hr_test(<name> CORE|GUI <sources...>)
# Each test program gets a folder of its own, so that the folder beside the
# test binary can serve as a private program folder (data/, txt/, reports/).
# A CORE test links the widget-free library alone and is named tst_…, labelled "core"; a GUI test
# links the windows and is named test_…, labelled "windows" (docs/testing.md).
function(hr_test name kind)
  if(kind STREQUAL "CORE")
    set(_prefix tst_)
    set(_label core)
  elseif(kind STREQUAL "GUI")
    set(_prefix test_)
    set(_label windows)
  else()
    message(FATAL_ERROR "hr_test(${name}): kind is CORE or GUI, not ${kind}")
  endif()
  string(FIND "${name}" "${_prefix}" _at)
  if(NOT _at EQUAL 0)
    message(FATAL_ERROR "hr_test(${name} ${kind}): a ${kind} test's name begins with ${_prefix}")
  endif()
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
  # An entry and its "…_server" twin run the same executable in the same program folder (data/,
  # remembered files): the lock keeps them from running at the same time.
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS ${_label} RESOURCE_LOCK ${name}_folder
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;HR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The throw-away database server the "…_server" entries run against; CTest starts it before the
# first of them and stops it after the last.
set(HR_PG_TEST_DIR ${CMAKE_BINARY_DIR}/pg-test)
add_test(NAME pg_server_start COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/pg-test-server.sh start ${HR_PG_TEST_DIR})
add_test(NAME pg_server_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/pg-test-server.sh stop ${HR_PG_TEST_DIR})
set_tests_properties(pg_server_start PROPERTIES FIXTURES_SETUP pg_server TIMEOUT 120 LABELS server)
set_tests_properties(pg_server_stop PROPERTIES FIXTURES_CLEANUP pg_server TIMEOUT 120 LABELS server)

# hr_server_test(<name>): the test <name> once more, on the test server (one at a time: they share
# its database). Labelled "server" alone, so that "core" and "windows" need no server.
function(hr_server_test name)
  add_test(NAME ${name}_server COMMAND ${name})
  set_tests_properties(${name}_server PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED pg_server RESOURCE_LOCK "pg_server;${name}_folder"
    LABELS server
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;HR_SOURCE_DIR=${CMAKE_SOURCE_DIR};HR_TEST_SERVER=host=${HR_PG_TEST_DIR} dbname=hr user=hr")
endfunction()

# hr_slow_tests(<names...>): entries that take ten seconds or more here; "ctest -LE slow" leaves them out.
function(hr_slow_tests)
  foreach(_t ${ARGN})
    get_test_property(${_t} LABELS _labels)
    if(NOT _labels)
      set(_labels)
    endif()
    list(APPEND _labels slow)
    set_tests_properties(${_t} PROPERTIES LABELS "${_labels}")
  endforeach()
endfunction()
