add_executable(bench_xls ${BENCH_DIR}/bench_xls.cpp)
target_link_libraries(bench_xls PRIVATE hrcore)
target_compile_definitions(bench_xls PRIVATE BENCH_XLS_DIR="${BENCH_DIR}")
