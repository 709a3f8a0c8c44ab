add_executable(bench_registers ${BENCH_DIR}/bench_registers.cpp)
target_link_libraries(bench_registers PRIVATE hrcore)
