// renderWorld: the terrain pass: every loaded chunk pulled by the GPU from its records, and the test triangle.
#ifndef VIZ_RENDER_WORLD_H
#define VIZ_RENDER_WORLD_H

#include "trel.h"
#include "trelTerrain.h"

// Module settings: fixed for the whole run; only bench_program switches them, to measure their cost.
// terDrawPerFace: the draw of a chunk of F faces: 0 = 3F vertices in one instance (measured faster),
// 1 = 3 vertices in each of F instances. The shader serves both.
extern int terDrawPerFace;
// terMemoryBarrier: 1 = a memory barrier over all bits before each chunk's draw. Uploads need none to be
// seen by the draw, and on a software renderer each barrier waits for every earlier draw to finish.
extern int terMemoryBarrier;

// Draws every chunk of teras, in list order, relative to the unit's chunk.
void renderAllChunks(void);
// Draws one chunk relative to the chunk chunkCoords; cam is not used (the view is projMatrix).
void renderTerList(trelTerrain *ter, trelCamera *cam, const int chunkCoords[2]);
// Draws the fixed storage-buffer test triangle (from the centre to the top and right edges).
void renderTestSSBO(void);

#endif
