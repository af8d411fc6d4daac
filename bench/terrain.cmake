# Terrain area: one streaming step across a chunk border with saving on and a large world/ folder.
add_executable(bench_terrain ${CMAKE_CURRENT_SOURCE_DIR}/terrain_stream_bench.cpp)
target_link_libraries(bench_terrain PRIVATE viz_walking benchmark::benchmark m)
