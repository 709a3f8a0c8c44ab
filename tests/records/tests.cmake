hr_test(tst_idnumber CORE ${TEST_DIR}/tst_idnumber.cpp)
hr_test(tst_recordrules CORE ${TEST_DIR}/tst_recordrules.cpp)
hr_test(tst_colleagues CORE ${TEST_DIR}/tst_colleagues.cpp)

# Department tree and records centre
hr_test(tst_treenodes CORE ${TEST_DIR}/test_treenodes.cpp ${TEST_DIR}/treefixture.h)
hr_test(tst_treerules CORE ${TEST_DIR}/tst_treerules.cpp ${TEST_DIR}/treefixture.h)
hr_test(test_subrecords GUI ${TEST_DIR}/test_subrecords.cpp)
hr_test(test_tree GUI ${TEST_DIR}/test_tree.cpp)
hr_test(test_dataform GUI ${TEST_DIR}/test_dataform.cpp)
hr_test(test_recordscentre GUI ${TEST_DIR}/test_recordscentre.cpp)

# The same windows on the database server.
hr_server_test(test_recordscentre)
hr_server_test(test_dataform)
hr_server_test(tst_colleagues)
hr_server_test(test_subrecords)
hr_server_test(tst_treenodes)
hr_server_test(tst_treerules)
hr_server_test(test_tree)
