# The resource generator: paints the atlas and the model textures, builds the models and the character's
# bone table. Its output is committed; `cmake --build . --target resources` remakes it in the source tree.
find_package(ZLIB REQUIRED)
add_library(resCommon STATIC
  ${CMAKE_CURRENT_LIST_DIR}/resPng.cpp ${CMAKE_CURRENT_LIST_DIR}/resPaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resMesh.cpp ${CMAKE_CURRENT_LIST_DIR}/resObj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resAtlas.cpp ${CMAKE_CURRENT_LIST_DIR}/resModelFigures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resModelProps.cpp)
target_include_directories(resCommon PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(resCommon PUBLIC ZLIB::ZLIB m)

add_executable(resGen ${CMAKE_CURRENT_LIST_DIR}/resGen.cpp)
target_compile_definitions(resGen PRIVATE VIZ_CHAR_BONES_REL="${VIZ_CHAR_BONES_REL}")
target_link_libraries(resGen PRIVATE resCommon)

add_custom_target(resources
  COMMAND resGen ${CMAKE_SOURCE_DIR}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Regenerating res/ images and models and ${VIZ_CHAR_BONES_REL}"
  VERBATIM)

# A software-rendered look at a model, for checking by eye: resView OBJ [PNG] OUT.png
if(SOIL_LIBRARY AND SOIL_INCLUDE_DIR)
  add_executable(resView ${CMAKE_CURRENT_LIST_DIR}/resView.cpp ${VIZ_CHAR_BONES_PATH})
  target_include_directories(resView PRIVATE ${SOIL_INCLUDE_DIR} ${CMAKE_SOURCE_DIR}/lib/scene)
  target_link_libraries(resView PRIVATE resCommon ${SOIL_LIBRARY})
endif()
