# The write paths run in a child program of their own, killed at random moments (test_crash) or run
# twice at once on one database (test_twoinstances).
add_executable(crash_child ${TEST_DIR}/crash_child.cpp)
target_link_libraries(crash_child PRIVATE hrgui)
set_target_properties(crash_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin/crash_child)

foreach(_t crash twoinstances)
  hr_test(tst_${_t} CORE ${TEST_DIR}/test_${_t}.cpp ${TEST_DIR}/childprocess.h)
  target_compile_definitions(tst_${_t} PRIVATE CRASH_CHILD="$<TARGET_FILE:crash_child>")
  add_dependencies(tst_${_t} crash_child)
endforeach()
set_tests_properties(tst_crash PROPERTIES TIMEOUT 600)
# Two clerks at once on the test server as well.
hr_server_test(tst_twoinstances)
hr_slow_tests(tst_crash tst_twoinstances tst_twoinstances_server)
