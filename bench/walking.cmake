# Walking area: one tic of the unit's move at top ground speed on flat ground, inside a chunk and across a border.
add_executable(bench_walking ${CMAKE_CURRENT_SOURCE_DIR}/walking_tic_bench.cpp
  $<TARGET_OBJECTS:mod_base> $<TARGET_OBJECTS:mod_terrain> $<TARGET_OBJECTS:mod_gravity>
  $<TARGET_OBJECTS:mod_rayface>)
target_link_libraries(bench_walking PRIVATE benchmark::benchmark m)
