# The GUI harness itself (tests/gui/vizwin.py): bounded starts, the retry on a new Xvfb, clear failures.
find_program(HARNESS_PYTHON3 python3)
if(TARGET vizezuz AND HARNESS_PYTHON3)
  foreach(t StandIns RealProgram)
    add_test(NAME harness_gui.${t}
             COMMAND ${HARNESS_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/harness_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(harness_gui.${t} 15)
  endforeach()
endif()
