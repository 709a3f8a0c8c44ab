add_executable(bench_records ${BENCH_DIR}/bench_records.cpp)
target_link_libraries(bench_records PRIVATE hrgui)
