# The program's tic pass and start-up, in the real window under a private Xvfb.
if(TARGET vizgl)
  file(GLOB VIZ_BENCH_SHELL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/libEnv/*.cpp)
  list(REMOVE_ITEM VIZ_BENCH_SHELL ${CMAKE_SOURCE_DIR}/libEnv/settings.cpp)
  add_executable(bench_program ${CMAKE_CURRENT_SOURCE_DIR}/program_tic.cpp ${VIZ_BENCH_SHELL})
  target_compile_definitions(bench_program PRIVATE VIZ_NO_MAIN VIZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_include_directories(bench_program PRIVATE ${SOIL_INCLUDE_DIR})
  target_link_libraries(bench_program PRIVATE vizgl vizcore ${VIZ_GL_LIBS} benchmark::benchmark)
endif()
