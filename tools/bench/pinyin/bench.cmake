add_executable(bench_pinyin ${BENCH_DIR}/bench_pinyin.cpp)
target_link_libraries(bench_pinyin PRIVATE hrgui)
