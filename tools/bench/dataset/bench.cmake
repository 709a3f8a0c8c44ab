add_executable(bench_dataset ${BENCH_DIR}/bench_dataset.cpp)
target_link_libraries(bench_dataset PRIVATE hrcore)
