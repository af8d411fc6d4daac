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
