# Whole sessions of the real program under Xvfb: a scripted play session, and a run over damaged chunk files.
find_program(SESSION_PYTHON3 python3)
if(TARGET vizezuz AND SESSION_PYTHON3)
  set(SESSION_SLOW 1)
  if(VIZ_SANITIZE)
    set(SESSION_SLOW 4)
  endif()
  add_test(NAME session.PlaySession
           COMMAND ${SESSION_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/session_play_test.py $<TARGET_FILE:vizezuz>
                   ${CMAKE_BINARY_DIR}/session/screenshot.png)
  set_tests_properties(session.PlaySession PROPERTIES TIMEOUT 1200 ENVIRONMENT "VIZWIN_SLOW=${SESSION_SLOW}")
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/session_robust_test.py)
    add_test(NAME session.DamagedWorld
             COMMAND ${SESSION_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/session_robust_test.py $<TARGET_FILE:vizezuz>)
    set_tests_properties(session.DamagedWorld PROPERTIES TIMEOUT 900 ENVIRONMENT "VIZWIN_SLOW=${SESSION_SLOW}")
  endif()
endif()
