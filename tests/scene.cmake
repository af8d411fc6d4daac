# Scene area: OBJ models, camera and projection, entities, the initial scene, bones and the walk cycle.
viz_test(scene_model_test SOURCES scene_model_test.cpp MODULES base scene)
viz_test(scene_camera_test SOURCES scene_camera_test.cpp MODULES base scene)
viz_test(scene_bones_test SOURCES scene_bones_test.cpp MODULES base scene)
viz_test(scene_structures_test SOURCES scene_structures_test.cpp MODULES base scene)
