# Panels area: glyph atlases on the real font, text cutting, 2D geometry, panel clicks, snapping and hot bars.
if(TARGET viz_ui)
  viz_test(panels_atlas_test SOURCES panels_atlas_test.cpp MODULES draw LIBS Freetype::Freetype)
  viz_test(panels_text_test SOURCES panels_text_test.cpp MODULES draw)
  viz_test(panels_ui_test SOURCES panels_ui_test.cpp MODULES ui LIBS Freetype::Freetype)
endif()
# The real program under Xvfb: the panels' pixels, clicks, drags and keys.
find_program(PANELS_PYTHON3 python3)
if(TARGET vizezuz AND PANELS_PYTHON3)
  foreach(t Window600 FullScreen1280x800 Resized800x600 Notices600 PanelsEverySize)
    add_test(NAME panels_gui.${t}
             COMMAND ${PANELS_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/panels_gui_test.py $<TARGET_FILE:vizezuz> ${t})
    viz_gui_props(panels_gui.${t} 25)
  endforeach()
endif()
