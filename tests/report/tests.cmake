hr_test(report_engine GUI ${TEST_DIR}/tst_reportengine.cpp ${TEST_DIR}/sampledata.h)
target_compile_definitions(report_engine PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
hr_test(report_preview GUI ${TEST_DIR}/tst_reportpreview.cpp ${TEST_DIR}/sampledata.h)
target_compile_definitions(report_preview PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
