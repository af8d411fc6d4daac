# Playing area: the unit control, the key and mouse commands, name-field editing, the picking ray and edits.
if(TARGET mod_shell)
  set(PLAYING_LIB ${CMAKE_SOURCE_DIR}/lib)
  set(PLAYING_MODULES shell base terrain rayface gravity teredit scene)
  set(PLAYING_SOURCES playing_shell_globals.cpp ${PLAYING_LIB}/plimbUiLogic.cpp ${PLAYING_LIB}/trelInvLogic.cpp)
  foreach(t control input pick)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/playing_${t}_test.cpp)
      viz_test(playing_${t}_test SOURCES playing_${t}_test.cpp ${PLAYING_SOURCES} MODULES ${PLAYING_MODULES}
               LIBS SDL2::SDL2)
    endif()
  endforeach()
endif()
