# Terrain area: one streaming step across a chunk border with saving on and a large world/ folder.
add_executable(bench_terrain ${CMAKE_CURRENT_SOURCE_DIR}/terrain_stream_bench.cpp)
target_link_libraries(bench_terrain PRIVATE viz_walking viz_history benchmark::benchmark m)
# The terrain as one OBJ: 1,000 chunk files, and the 91 loaded chunks.
add_executable(bench_terrain_export ${CMAKE_CURRENT_SOURCE_DIR}/terrain_export_bench.cpp)
target_compile_definitions(bench_terrain_export PRIVATE VIZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(bench_terrain_export PRIVATE viz_walking benchmark::benchmark m)
