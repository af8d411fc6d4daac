# Recovery area: the autosave of 91 changed chunks, tic by tic.
add_executable(bench_recovery ${CMAKE_CURRENT_SOURCE_DIR}/recovery_autosave_bench.cpp
  $<TARGET_OBJECTS:mod_base> $<TARGET_OBJECTS:mod_terrain>)
target_link_libraries(bench_recovery PRIVATE benchmark::benchmark m)
