hr_test(tst_querystatements CORE ${TEST_DIR}/tst_querystatements.cpp)
hr_test(test_queryforms GUI ${TEST_DIR}/test_queryforms.cpp ${TEST_DIR}/fixture.h)
hr_test(test_statisticsform GUI ${TEST_DIR}/test_statisticsform.cpp ${TEST_DIR}/fixture.h)
hr_test(tst_remindstatements CORE ${TEST_DIR}/tst_remindstatements.cpp)
hr_test(test_remindform GUI ${TEST_DIR}/test_remindform.cpp ${TEST_DIR}/fixture.h)

# The same windows on the database server.
hr_server_test(test_queryforms)
hr_server_test(test_statisticsform)
hr_server_test(tst_querystatements)
hr_server_test(tst_remindstatements)
hr_server_test(test_remindform)
