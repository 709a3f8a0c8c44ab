hr_test(tst_idnumber CORE ${TEST_DIR}/tst_idnumber.cpp)
