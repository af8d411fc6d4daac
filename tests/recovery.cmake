# Recovery area: changed-chunk marks, the autosave and its files, the quit and recovery prompts.
viz_test(recovery_files_test SOURCES recovery_files_test.cpp MODULES base terrain gravity rayface)
if(TARGET mod_shell)
  set(RECOVERY_LIB ${CMAKE_SOURCE_DIR}/lib)
  viz_test(recovery_changes_test SOURCES recovery_changes_test.cpp playing_shell_globals.cpp
           ${RECOVERY_LIB}/plimbUiLogic.cpp ${RECOVERY_LIB}/trelInvLogic.cpp ${RECOVERY_LIB}/plimbUiQuitLogic.cpp
           MODULES shell base terrain rayface gravity teredit scene LIBS SDL2::SDL2)
endif()
