hr_test(test_basicdata GUI ${TEST_DIR}/test_basicdata.cpp)
# Pinyin
hr_test(tst_hzspell CORE ${TEST_DIR}/tst_hzspell.cpp)
# Certificates
hr_test(test_chitty GUI ${TEST_DIR}/test_chitty.cpp)
# Address book
hr_test(test_addressbook GUI ${TEST_DIR}/test_addressbook.cpp)

hr_server_test(test_chitty)
hr_server_test(test_addressbook)
