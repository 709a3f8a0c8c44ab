hr_test(test_basicdata GUI ${TEST_DIR}/test_basicdata.cpp)
