hr_test(tst_backup CORE ${TEST_DIR}/tst_backup.cpp)
hr_test(test_bakform GUI ${TEST_DIR}/test_bakform.cpp)
# The executable itself from a shell, without a display.
add_test(NAME bak_cli
  COMMAND bash ${TEST_DIR}/bak_cli.sh $<TARGET_FILE:bak> $<TARGET_FILE:crash_child> ${CMAKE_BINARY_DIR}/testbin/bak_cli)
set_tests_properties(bak_cli PROPERTIES TIMEOUT 120 LABELS core)
