# Walking area: sphere geometry, mesh adjacency, placement, flight and travel over the mesh.
viz_test(walking_rayface_test SOURCES walking_rayface_test.cpp MODULES walking)
viz_test(walking_adjacency_test SOURCES walking_adjacency_test.cpp MODULES walking)
viz_test(walking_move_test SOURCES walking_move_test.cpp MODULES walking)
viz_test(walking_walk_test SOURCES walking_walk_test.cpp MODULES walking)
viz_test(walking_footprint_test SOURCES walking_footprint_test.cpp MODULES walking)
viz_test(walking_place_test SOURCES walking_place_test.cpp MODULES walking)
# The unit driven through the held keys, the control, the move and streaming, as the main loop drives it.
if(TARGET mod_shell)
  viz_test(walking_blocked_test SOURCES walking_blocked_test.cpp playing_shell_globals.cpp MODULES shell)
  viz_test(walking_player_test SOURCES walking_player_test.cpp playing_shell_globals.cpp MODULES shell)
endif()
# Seeded runs of the same tic whose every step is kept as a digest (walking_golden.txt): a change that must not
# alter the walk leaves them all as they are.
if(TARGET mod_shell)
  viz_test(walking_golden_test SOURCES walking_golden_test.cpp playing_shell_globals.cpp MODULES shell)
endif()
