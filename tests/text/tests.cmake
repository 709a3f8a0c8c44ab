hr_test(tst_gbk CORE ${TEST_DIR}/tst_gbk.cpp)
hr_test(tst_listfile CORE ${TEST_DIR}/tst_listfile.cpp)
hr_test(tst_gbkorder CORE ${TEST_DIR}/tst_gbkorder.cpp)
hr_test(tst_datafolder CORE ${TEST_DIR}/tst_datafolder.cpp)
