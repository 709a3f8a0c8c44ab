hr_test(test_reportengine GUI ${TEST_DIR}/tst_reportengine.cpp ${TEST_DIR}/sampledata.h)
target_compile_definitions(test_reportengine PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
hr_test(test_reportpreview GUI ${TEST_DIR}/tst_reportpreview.cpp ${TEST_DIR}/sampledata.h)
target_compile_definitions(test_reportpreview PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
