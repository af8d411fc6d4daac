# Keeping area: nothing a player makes is lost: held chunks, the reload prompt, the walker on replaced
# ground, structures and items as unsaved changes, Later, failing saves, and a long random session.
if(TARGET mod_shell)
  set(KEEPING_MODULES shell base terrain rayface gravity teredit scene)
  foreach(t world items session)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/keeping_${t}_test.cpp)
      viz_test(keeping_${t}_test SOURCES keeping_${t}_test.cpp playing_shell_globals.cpp ${VIZ_SRC_UILOGIC}
               MODULES ${KEEPING_MODULES} LIBS SDL2::SDL2)
    endif()
  endforeach()
endif()
# The real program under Xvfb: a start under a mound, edits left behind by a walk, V asking first.
find_program(KEEPING_PYTHON3 python3)
if(TARGET vizezuz AND KEEPING_PYTHON3)
  add_test(NAME keeping_gui.KeepingTest
           COMMAND ${KEEPING_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/keeping_gui_test.py $<TARGET_FILE:vizezuz>)
  viz_gui_props(keeping_gui.KeepingTest 45)
endif()
