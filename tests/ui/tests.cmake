hr_test(test_childforms GUI ${TEST_DIR}/test_childforms.cpp)
hr_test(test_dbcontrols GUI ${TEST_DIR}/test_dbcontrols.cpp)
hr_server_test(test_dbcontrols)
hr_test(test_dialogs GUI ${TEST_DIR}/test_dialogs.cpp)
