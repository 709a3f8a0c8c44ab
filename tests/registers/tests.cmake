# Pinyin
hr_test(tst_hzspell CORE ${TEST_DIR}/tst_hzspell.cpp)
