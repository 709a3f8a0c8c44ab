hr_test(test_reportbinding GUI ${TEST_DIR}/test_reportbinding.cpp)
