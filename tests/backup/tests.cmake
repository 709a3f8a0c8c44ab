hr_test(tst_backup CORE ${TEST_DIR}/tst_backup.cpp)
hr_test(test_bakform GUI ${TEST_DIR}/test_bakform.cpp)
