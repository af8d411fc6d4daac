# Walking area: sphere geometry, mesh adjacency, placement, flight and travel over the mesh.
viz_test(walking_rayface_test SOURCES walking_rayface_test.cpp MODULES base rayface)
viz_test(walking_adjacency_test SOURCES walking_adjacency_test.cpp MODULES base terrain rayface gravity)
viz_test(walking_move_test SOURCES walking_move_test.cpp MODULES base terrain rayface gravity)
viz_test(walking_walk_test SOURCES walking_walk_test.cpp MODULES base terrain rayface gravity)
