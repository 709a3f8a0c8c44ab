hr_test(test_dataset CORE ${TEST_DIR}/test_dataset.cpp)
