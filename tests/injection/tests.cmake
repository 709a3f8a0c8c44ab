# Hostile text typed into every box whose text reaches SQL or a file name.
hr_test(test_injection GUI ${TEST_DIR}/test_injection.cpp)
target_link_libraries(test_injection PRIVATE PkgConfig::SQLITE3)
hr_slow_tests(test_injection)
