# Scene area: reading a generated OBJ grid of 20,000 and 80,000 triangles.
add_executable(bench_scene ${CMAKE_CURRENT_SOURCE_DIR}/scene_model_bench.cpp)
target_link_libraries(bench_scene PRIVATE viz_scene benchmark::benchmark m)
# The tic pass of the real program with 2,000 placed structures, under Xvfb.
if(TARGET vizgl)
  file(GLOB VIZ_BENCH_SCENE_SHELL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/libEnv/*.cpp)
  foreach(f ${VIZ_SHELL_SOURCES})
    list(REMOVE_ITEM VIZ_BENCH_SCENE_SHELL ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  add_executable(bench_scene_structures ${CMAKE_CURRENT_SOURCE_DIR}/scene_structures_bench.cpp
    ${VIZ_BENCH_SCENE_SHELL})
  target_compile_definitions(bench_scene_structures PRIVATE VIZ_NO_MAIN VIZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_include_directories(bench_scene_structures PRIVATE ${SOIL_INCLUDE_DIR})
  target_link_libraries(bench_scene_structures PRIVATE mod_shell vizgl vizcore ${VIZ_GL_LIBS} benchmark::benchmark)
endif()
