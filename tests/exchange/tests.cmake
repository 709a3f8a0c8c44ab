hr_test(test_reportbinding GUI ${TEST_DIR}/test_reportbinding.cpp)
hr_test(tst_workbookimport CORE ${TEST_DIR}/tst_workbookimport.cpp)
hr_test(test_exchangecommands GUI ${TEST_DIR}/test_exchangecommands.cpp)
