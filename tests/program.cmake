# The real program in its window under Xvfb (python3 drives it through tests/gui/vizwin.py).
find_program(VIZ_PYTHON3 python3)
if(TARGET vizezuz AND VIZ_PYTHON3)
  foreach(t WindowTest.test_window_picture_and_close WindowTest.test_sigterm_ends_with_status_0
            ModesTest.test_wireframe_and_gap_change_the_picture
            MissingResourcesTest.test_missing_images_models_and_shaders_are_reported
            ContextTest.test_context_without_storage_buffers_exits_nonzero
            NoVideoTest.test_video_that_cannot_start_ends_start_up_cleanly
            NoDisplayTest.test_no_display_exits_nonzero_at_once_with_the_reason
            NoDisplayTest.test_a_driver_asked_for_by_name_is_used)
    add_test(NAME program_gui.${t}
             COMMAND ${VIZ_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/program_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(program_gui.${t} 5)
  endforeach()
endif()

if(TARGET viz_draw)
  viz_test(program_reader_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/program_reader_test.cpp MODULES draw)
endif()

# The loop's clock is the shell's own, GL-free; the test compiles it with the shell's settings.
viz_test(program_loop_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/program_loop_test.cpp
         ${CMAKE_SOURCE_DIR}/libEnv/loopClock.cpp ${CMAKE_SOURCE_DIR}/libEnv/settings.cpp MODULES trel)
target_include_directories(program_loop_test PRIVATE ${CMAKE_SOURCE_DIR}/libEnv)

# What the drawing passes put on the screen (tests/render_gui_test.py).
if(TARGET vizezuz AND VIZ_PYTHON3)
  foreach(t GroundTest.test_distant_ground_keeps_its_tile_colour
            FailedProgramsTest.test_2d_passes_whose_programs_did_not_build_draw_nothing
            AtlasTest.test_missing_atlas_reports_its_own_load_result)
    add_test(NAME render_gui.${t}
             COMMAND ${VIZ_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/render_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(render_gui.${t} 10)
  endforeach()
endif()

# Every module's reset against a fresh start (the shell's GL-free share and the whole library).
if(TARGET mod_shell)
  viz_test(program_reset_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/program_reset_test.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/playing_shell_globals.cpp MODULES shell)
endif()

# The command line: options, the world and resource folders it sets (GL-free).
viz_test(program_command_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/program_command_test.cpp
         ${CMAKE_SOURCE_DIR}/libEnv/commandLine.cpp ${CMAKE_SOURCE_DIR}/libEnv/settings.cpp MODULES terrain)
target_include_directories(program_command_test PRIVATE ${CMAKE_SOURCE_DIR}/libEnv)
# The real program's command line without a window: statuses, messages, the OBJ export (read back by assimp).
if(TARGET vizezuz AND VIZ_PYTHON3)
  foreach(t CommandLineTest ExportTest)
    add_test(NAME program_command_run.${t}
             COMMAND ${VIZ_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/program_command_run_test.py $<TARGET_FILE:vizezuz> ${t})
    set_tests_properties(program_command_run.${t} PROPERTIES TIMEOUT ${VIZ_UNIT_TIMEOUT})
  endforeach()
  # cmake --install into a temporary prefix; the installed program started elsewhere under Xvfb.
  add_test(NAME program_install_gui.InstallTest
           COMMAND ${VIZ_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/program_install_gui_test.py $<TARGET_FILE:vizezuz>
                   ${CMAKE_BINARY_DIR})
  viz_gui_props(program_install_gui.InstallTest 10)
endif()
