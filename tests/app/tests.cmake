hr_test(test_login GUI ${TEST_DIR}/test_login.cpp)
hr_test(test_startup_broken GUI ${TEST_DIR}/test_startup_broken.cpp)
hr_test(test_shell GUI ${TEST_DIR}/test_shell.cpp)
hr_test(test_shell_accounts GUI ${TEST_DIR}/test_shell_accounts.cpp)
