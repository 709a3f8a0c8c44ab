hr_test(test_childforms GUI ${TEST_DIR}/test_childforms.cpp)
