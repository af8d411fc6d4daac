# Playing area: the unit control, the key and mouse commands, name-field editing, the picking ray and edits.
if(TARGET mod_shell)
  foreach(t control input pick frame notice)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/playing_${t}_test.cpp)
      viz_test(playing_${t}_test SOURCES playing_${t}_test.cpp playing_shell_globals.cpp MODULES shell)
    endif()
  endforeach()
endif()
# The real program under Xvfb, driven with xdotool (tests/gui/vizwin.py).
find_program(VIZ_PYTHON3 python3)
if(TARGET vizezuz AND VIZ_PYTHON3)
  foreach(t MovingTest.test_walk_turn_jump_and_reset WorldTest.test_save_push_and_reload
            WorldTest.test_saving_on_writes_the_chunks_dropped_by_walking
            StructureTest.test_a_confirmed_structure_item_is_placed_with_the_right_button
            TileTest.test_each_texture_index_draws_its_atlas_cell
            WheelTest.test_wheel_zooms_and_shift_wheel_steps_the_selected_bar_once_per_tic
            FramesTest.test_pictures_between_tics_while_walking_and_20_tics_a_second
            FramesTest.test_pictures_between_tics_on_two_cores
            PauseTest.test_with_the_menu_open_held_keys_move_nothing)
    add_test(NAME playing_gui.${t}
             COMMAND ${VIZ_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/playing_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(playing_gui.${t} 8)
  endforeach()
endif()
