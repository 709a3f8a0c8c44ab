add_executable(bench_remind ${BENCH_DIR}/bench_remind.cpp)
target_link_libraries(bench_remind PRIVATE hrcore)
