# Recovery area: changed-chunk marks, the autosave and its files, the quit and recovery prompts.
viz_test(recovery_files_test SOURCES recovery_files_test.cpp MODULES history)
if(TARGET mod_shell)
  viz_test(recovery_changes_test SOURCES recovery_changes_test.cpp playing_shell_globals.cpp MODULES shell)
endif()
# The real program under Xvfb: the count, the prompt by keys and clicks, and crash recovery (waits for the
# real 30-second autosave).
find_program(RECOVERY_PYTHON3 python3)
if(TARGET vizezuz AND RECOVERY_PYTHON3)
  foreach(t QuitPromptTest CrashRecoveryTest)
    add_test(NAME recovery_gui.${t}
             COMMAND ${RECOVERY_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/recovery_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(recovery_gui.${t} 45)
  endforeach()
endif()
