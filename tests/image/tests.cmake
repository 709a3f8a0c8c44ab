hr_test(tst_bmp CORE ${TEST_DIR}/tst_bmp.cpp)
