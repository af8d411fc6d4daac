# Scene area: reading a generated OBJ grid of 20,000 and 80,000 triangles.
add_executable(bench_scene ${CMAKE_CURRENT_SOURCE_DIR}/scene_model_bench.cpp
  $<TARGET_OBJECTS:mod_base> $<TARGET_OBJECTS:mod_scene>)
target_link_libraries(bench_scene PRIVATE benchmark::benchmark m)
