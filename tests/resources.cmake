# Resources area: the generated models read with the expected counts, the images load at their sizes, the
# character's bone table fits its model, and the generator reproduces the committed files byte for byte.
viz_test(resources_models_test SOURCES resources_models_test.cpp MODULES scene LIBS resCommon)
viz_test(resources_bones_test SOURCES resources_bones_test.cpp MODULES scene LIBS resCommon)
viz_test(resources_regen_test SOURCES resources_regen_test.cpp MODULES trel LIBS resCommon)
target_compile_definitions(resources_regen_test PRIVATE RES_GEN_PATH="$<TARGET_FILE:resGen>"
                           VIZ_CHAR_BONES_REL="${VIZ_CHAR_BONES_REL}")
add_dependencies(resources_regen_test resGen)
if(SOIL_LIBRARY AND SOIL_INCLUDE_DIR)
  viz_test(resources_images_test SOURCES resources_images_test.cpp MODULES trel LIBS ${SOIL_LIBRARY})
  target_include_directories(resources_images_test PRIVATE ${SOIL_INCLUDE_DIR})
endif()
viz_test(resources_atlas_test SOURCES resources_atlas_test.cpp MODULES trel LIBS resCommon)
add_test(NAME ResourcesFont.CommittedUbuntuMono
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/resources_font_test.sh ${CMAKE_SOURCE_DIR})
