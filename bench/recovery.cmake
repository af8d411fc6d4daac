# Recovery area: the autosave of 91 changed chunks, tic by tic.
add_executable(bench_recovery ${CMAKE_CURRENT_SOURCE_DIR}/recovery_autosave_bench.cpp)
target_link_libraries(bench_recovery PRIVATE viz_history benchmark::benchmark m)
