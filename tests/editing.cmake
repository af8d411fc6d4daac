# Editing area: selection, brushes, edge split and collapse, re-homing, relaxation, and many random strokes.
foreach(t split collapse smooth rehome select brush strokes fold undo corner dabs vertical)
  viz_test(editing_${t}_test SOURCES editing_${t}_test.cpp MODULES editing)
endforeach()
# The real program under Xvfb: the brush outline and line, drags and the undo keys (tests/gui/vizwin.py).
find_program(VIZ_PYTHON3 python3)
if(TARGET vizezuz AND VIZ_PYTHON3)
  foreach(t OutlineTest.test_ring_under_the_pointer_while_a_brush_is_chosen
            OutlineTest.test_the_ring_turns_red_beyond_the_reach_and_a_press_there_says_so
            OutlineTest.test_brackets_size_the_ring_and_the_brush_line_names_it
            DragTest.test_a_right_drag_dabs_along_its_path_and_is_one_undo_step
            UndoKeysTest.test_ctrl_z_undoes_and_ctrl_y_redoes_a_stroke)
    add_test(NAME editing_gui.${t}
             COMMAND ${VIZ_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/editing_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(editing_gui.${t} 15)
  endforeach()
endif()
