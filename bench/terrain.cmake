# Terrain area: one streaming step across a chunk border with saving on and a large world/ folder.
add_executable(bench_terrain ${CMAKE_CURRENT_SOURCE_DIR}/terrain_stream_bench.cpp
  $<TARGET_OBJECTS:mod_base> $<TARGET_OBJECTS:mod_terrain> $<TARGET_OBJECTS:mod_gravity>
  $<TARGET_OBJECTS:mod_rayface>)
target_link_libraries(bench_terrain PRIVATE benchmark::benchmark m)
