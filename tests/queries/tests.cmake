hr_test(tst_querystatements CORE ${TEST_DIR}/tst_querystatements.cpp)
