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

viz_test(program_reader_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/program_reader_test.cpp
         ${CMAKE_SOURCE_DIR}/lib/reader.cpp MODULES base)
