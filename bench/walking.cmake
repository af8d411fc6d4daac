# Walking area: one tic of the unit's move at top ground speed on flat ground, inside a chunk and across a border.
add_executable(bench_walking ${CMAKE_CURRENT_SOURCE_DIR}/walking_tic_bench.cpp)
target_link_libraries(bench_walking PRIVATE viz_walking benchmark::benchmark m)
