// renderWorld: the terrain pass: every loaded chunk from a vertex buffer of its own, and the test triangle.
#ifndef VIZ_RENDER_WORLD_H
#define VIZ_RENDER_WORLD_H

#include "trel.h"
#include "trelTerrain.h"

// Drawn copies, owned by this module: one vertex buffer per chunk (3 vertices per drawable face), made on the
// first draw of a chunk and rebuilt only when its revision changes; freed when the chunk has left teras at the
// end of a renderAllChunks, and all of them by renderWorldRelease at shut-down.

// Draws every chunk of teras, in list order, relative to the unit's chunk; chunks wholly outside the view are
// skipped.
void renderAllChunks(void);
// Draws one chunk relative to the chunk chunkCoords, in the view of projMatrix.
void renderTerList(trelTerrain *ter, const int chunkCoords[2]);
// Draws the fixed storage-buffer test triangle (from the centre to the top and right edges).
void renderTestSSBO(void);
// Frees every drawn copy (GL buffers and the module's arrays).
void renderWorldRelease(void);

// Counters of the last renderAllChunks, for the benchmarks and tests: chunks drawn, chunks skipped as
// outside the view, vertex buffers built.
extern int renderWorldDrawn;
extern int renderWorldCulled;
extern int renderWorldBuilt;

#endif
