add_executable(bench_report ${BENCH_DIR}/bench_report.cpp)
target_link_libraries(bench_report PRIVATE hrgui)
target_compile_definitions(bench_report PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
set_target_properties(bench_report PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
