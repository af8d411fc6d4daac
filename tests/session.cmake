# Whole sessions of the real program under Xvfb: a scripted play session, a run over damaged chunk files, and a
# long session checked against its own record of the player's work.
find_program(SESSION_PYTHON3 python3)
if(TARGET vizezuz AND SESSION_PYTHON3)
  add_test(NAME session.PlaySession
           COMMAND ${SESSION_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/session_play_test.py $<TARGET_FILE:vizezuz>
                   ${CMAKE_BINARY_DIR}/session/screenshot.png)
  viz_gui_props(session.PlaySession 45)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/session_robust_test.py)
    add_test(NAME session.DamagedWorld
             COMMAND ${SESSION_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/session_robust_test.py $<TARGET_FILE:vizezuz>)
    viz_gui_props(session.DamagedWorld 25)
  endif()
  add_test(NAME session.WorkKept
           COMMAND ${SESSION_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/session_work_test.py $<TARGET_FILE:vizezuz>)
  viz_gui_props(session.WorkKept 180)
endif()
