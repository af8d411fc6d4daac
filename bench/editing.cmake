# Editing area: a push stroke on fresh and on worked ground, the undo of a stroke, the pick under the pointer.
add_executable(bench_editing ${CMAKE_CURRENT_SOURCE_DIR}/editing_stroke_bench.cpp)
target_link_libraries(bench_editing PRIVATE viz_editing benchmark::benchmark m)
