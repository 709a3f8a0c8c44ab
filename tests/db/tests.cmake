hr_test(test_dataset CORE ${TEST_DIR}/test_dataset.cpp)
hr_server_test(test_dataset)
hr_test(tst_pgdialect CORE ${TEST_DIR}/tst_pgdialect.cpp)
