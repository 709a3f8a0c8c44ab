# Moving a company's file to the server and back (on the test server only).
hr_test(test_copy GUI ${TEST_DIR}/tst_copy.cpp)
hr_server_test(test_copy)
