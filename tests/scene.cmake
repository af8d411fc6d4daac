# Scene area: OBJ models, camera and projection, entities, the initial scene, bones and the walk cycle.
viz_test(scene_model_test SOURCES scene_model_test.cpp MODULES scene)
viz_test(scene_camera_test SOURCES scene_camera_test.cpp MODULES scene)
viz_test(scene_bones_test SOURCES scene_bones_test.cpp MODULES scene)
viz_test(scene_structures_test SOURCES scene_structures_test.cpp MODULES scene)
viz_test(scene_structs_test SOURCES scene_structs_test.cpp MODULES scene)
# The camera and the placed structures in the real program under Xvfb.
find_program(SCENE_PYTHON3 python3)
if(TARGET vizezuz AND SCENE_PYTHON3)
  foreach(t CameraTest.test_long_drags_keep_the_character_in_view_and_home_restores_the_start
            StructureTest.test_placements_are_undone_redone_saved_and_stand_after_a_restart
            StructureTest.test_a_damaged_structures_file_loads_its_good_lines_and_is_kept_aside
            StructureTest.test_a_chosen_model_is_placed_pointed_at_turned_moved_and_removed
            PitchTest.test_the_pitch_comes_back_after_walking_off_a_mound)
    add_test(NAME scene_gui.${t}
             COMMAND ${SCENE_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/scene_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(scene_gui.${t} 15)
  endforeach()
endif()
# The camera's ground and the placements, over real chunks with the shell's input modules.
if(TARGET mod_shell)
  viz_test(scene_shell_test SOURCES scene_shell_test.cpp playing_shell_globals.cpp MODULES shell)
endif()
