# Editing area: one push stroke on fresh ground, in the middle of the centre chunk and where three chunks meet.
add_executable(bench_editing ${CMAKE_CURRENT_SOURCE_DIR}/editing_stroke_bench.cpp
  $<TARGET_OBJECTS:mod_base> $<TARGET_OBJECTS:mod_terrain> $<TARGET_OBJECTS:mod_gravity>
  $<TARGET_OBJECTS:mod_rayface> $<TARGET_OBJECTS:mod_teredit>)
target_link_libraries(bench_editing PRIVATE benchmark::benchmark m)
