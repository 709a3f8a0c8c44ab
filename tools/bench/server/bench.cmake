add_executable(bench_server ${BENCH_DIR}/bench_server.cpp)
target_link_libraries(bench_server PRIVATE hrgui)
target_compile_definitions(bench_server PRIVATE HR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
