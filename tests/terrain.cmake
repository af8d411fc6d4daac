# Terrain area: chunk grid and placement, chunk files, streaming around the unit.
viz_test(terrain_grid_test SOURCES terrain_grid_test.cpp MODULES walking history)
viz_test(terrain_files_test SOURCES terrain_files_test.cpp MODULES walking history)
viz_test(terrain_stream_test SOURCES terrain_stream_test.cpp MODULES walking history)
viz_test(terrain_world_test SOURCES terrain_world_test.cpp MODULES walking history)
viz_test(terrain_durable_test SOURCES terrain_durable_test.cpp MODULES walking history)
viz_test(terrain_mesh_test SOURCES terrain_mesh_test.cpp MODULES walking history)
# The stored world under the real program (Xvfb, tests/gui/vizwin.py).
find_program(TERRAIN_PYTHON3 python3)
if(TARGET vizezuz AND TERRAIN_PYTHON3)
  add_test(NAME world_gui.StoredWorldTest
           COMMAND ${TERRAIN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/world_gui_test.py $<TARGET_FILE:vizezuz>)
  viz_gui_props(world_gui.StoredWorldTest 30)
endif()
# The terrain as one OBJ, read back by the project's OBJ reader (scene) and by assimp.
viz_test(terrain_export_test SOURCES terrain_export_test.cpp MODULES terrain scene)
# Worlds chosen with --world: two side by side, and the pause menu's Export (Xvfb).
if(TARGET vizezuz AND TERRAIN_PYTHON3)
  foreach(t TwoWorldsTest ExportButtonTest)
    add_test(NAME world_folders_gui.${t}
             COMMAND ${TERRAIN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/world_folders_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(world_folders_gui.${t} 15)
  endforeach()
endif()
