add_executable(bench_queries ${BENCH_DIR}/bench_queries.cpp)
target_link_libraries(bench_queries PRIVATE hrcore)
