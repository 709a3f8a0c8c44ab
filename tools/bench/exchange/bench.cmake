add_executable(bench_exchange ${BENCH_DIR}/bench_exchange.cpp)
target_link_libraries(bench_exchange PRIVATE hrcore)
