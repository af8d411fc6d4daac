# Editing area: selection, brushes, edge split and collapse, re-homing, relaxation, and many random strokes.
foreach(t split collapse smooth rehome select brush strokes fold undo)
  viz_test(editing_${t}_test SOURCES editing_${t}_test.cpp MODULES base terrain rayface gravity teredit)
endforeach()
