add_executable(bench_xls ${BENCH_DIR}/bench_xls.cpp)
target_link_libraries(bench_xls PRIVATE hrcore)
