hr_test(tst_xlswriter CORE ${TEST_DIR}/tst_xlswriter.cpp)
hr_test(tst_xlsfile CORE ${TEST_DIR}/test_xlsfile.cpp)
hr_test(test_xlsexport GUI ${TEST_DIR}/test_xlsexport.cpp)
hr_test(tst_sheetreader CORE ${TEST_DIR}/tst_sheetreader.cpp)
hr_test(tst_biff8reader CORE ${TEST_DIR}/tst_biff8reader.cpp)

hr_server_test(tst_xlsfile)
hr_server_test(test_xlsexport)
