hr_test(tst_bmp CORE ${TEST_DIR}/tst_bmp.cpp)
hr_test(tst_picture CORE ${TEST_DIR}/tst_picture.cpp)
