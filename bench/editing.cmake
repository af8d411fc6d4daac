# Editing area: a push stroke on fresh and on worked ground, the undo of a stroke, the pick under the pointer.
add_executable(bench_editing ${CMAKE_CURRENT_SOURCE_DIR}/editing_stroke_bench.cpp
  $<TARGET_OBJECTS:mod_base> $<TARGET_OBJECTS:mod_terrain> $<TARGET_OBJECTS:mod_gravity>
  $<TARGET_OBJECTS:mod_rayface> $<TARGET_OBJECTS:mod_teredit>)
target_link_libraries(bench_editing PRIVATE benchmark::benchmark m)
