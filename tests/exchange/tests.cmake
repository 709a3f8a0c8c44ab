hr_test(test_reportbinding GUI ${TEST_DIR}/test_reportbinding.cpp)
hr_test(tst_gridsheet CORE ${TEST_DIR}/tst_gridsheet.cpp ${TEST_DIR}/readsheets.h)
hr_test(test_gridtoexcel GUI ${TEST_DIR}/test_gridtoexcel.cpp ${TEST_DIR}/readsheets.h)
