# Panels area: glyph atlases on the real font, text cutting, 2D geometry, panel clicks, snapping and hot bars.
set(PANELS_LIB ${CMAKE_SOURCE_DIR}/lib)
viz_test(panels_atlas_test SOURCES panels_atlas_test.cpp ${PANELS_LIB}/trel/trelFT2Atlas.cpp
         ${PANELS_LIB}/trelDrawTextCut.cpp MODULES base LIBS Freetype::Freetype)
viz_test(panels_text_test SOURCES panels_text_test.cpp ${PANELS_LIB}/trelDrawTextCut.cpp
         ${PANELS_LIB}/trelDrawGeom.cpp ${PANELS_LIB}/trelColor.cpp MODULES base)
viz_test(panels_ui_test SOURCES panels_ui_test.cpp ${PANELS_LIB}/plimbUiLogic.cpp ${PANELS_LIB}/trelInvLogic.cpp
         MODULES base)
# The real program under Xvfb: the panels' pixels, clicks, drags and keys.
if(TARGET vizezuz)
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(Python3_FOUND)
    add_test(NAME panels_gui_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/panels_gui_test.py
             $<TARGET_FILE:vizezuz>)
    set_tests_properties(panels_gui_test PROPERTIES TIMEOUT 600)
  endif()
endif()
