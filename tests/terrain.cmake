# Terrain area: chunk grid and placement, chunk files, streaming around the unit.
viz_test(terrain_grid_test SOURCES terrain_grid_test.cpp MODULES base terrain gravity rayface)
viz_test(terrain_files_test SOURCES terrain_files_test.cpp MODULES base terrain gravity rayface)
viz_test(terrain_stream_test SOURCES terrain_stream_test.cpp MODULES base terrain gravity rayface)
viz_test(terrain_world_test SOURCES terrain_world_test.cpp MODULES base terrain gravity rayface)
viz_test(terrain_durable_test SOURCES terrain_durable_test.cpp MODULES base terrain gravity rayface)
