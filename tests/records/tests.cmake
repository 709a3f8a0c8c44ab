hr_test(tst_idnumber CORE ${TEST_DIR}/tst_idnumber.cpp)

# Department tree and records centre
hr_test(test_treenodes CORE ${TEST_DIR}/test_treenodes.cpp)
