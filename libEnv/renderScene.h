// renderScene: the entity and character passes and the per-tic bone animation step.
#ifndef VIZ_RENDER_SCENE_H
#define VIZ_RENDER_SCENE_H

#include <cstddef>

#include "trel.h"
#include "trelGravity.h"

// The passes read the scene globals of trel.h and the GL names of initGL.h. State: one GPU copy of each
// drawn model's mesh, made on its first draw and freed by renderSceneRelease at shut-down.

// Draws model m placed at loc (in chunk chunkCoord's frame) with rots and scale, as the entity pass
// does; asLines 1 draws its triangles as lines (the structure preview).
void renderModelInstance(trelModel *m, trelCamera *cam, const float *loc, const float *rots, float scale,
                         const int *chunkCoord, int asLines);
// The outline of an entity (its edges in a bright colour, over its faces): the structure under the pointer.
void renderEntityHighlight(const trelEntity *e, trelCamera *cam);
// The picture of model m filling the window rectangle rect (x, y, w, h, top-left origin), seen from the front
// right and above, in front of whatever is drawn there: the item form's preview.
void renderModelPreview(trelModel *m, const int rect[4]);
// Draws one placed entity; cam supplies the chunk the view is relative to.
void renderEntity(trelEntity *ent, trelCamera *cam);
// The entity pass (renderEntities.cpp): every entity of entities in view and nearer than the far plane, with
// myCam. Entities are batched by model, chunk and cell (their vertices placed into the chunk's frame once);
// a cell whose structures would look small is drawn with the model's far mesh (modelsFar). The carried
// structure is drawn on its own. State: the batches, rebuilt one by one as their entities change, freed by
// renderEntitiesRelease (from renderSceneRelease).
void renderAllEntities(void);
// Entities the last entity pass drew, and how many of them with the far mesh.
int renderSceneDrawnEntities(void);
int renderSceneDrawnFar(void);
// Bytes the batches hold: their vertex and index buffers and their records.
size_t renderSceneBatchBytes(void);
void renderEntitiesRelease(void);
// Shut-down, while the context is current: frees the GPU copies of the models.
void renderSceneRelease(void);
// Draws the character at the unit's state with texture, in the view of projMatrix.
void renderCharacter(trelCharacter *character, unsigned int texture, trelGravity *gravMem);
// The same at a position (the unit's chunk frame) and heading of its own: a frame between two tics.
void renderCharacterAt(trelCharacter *character, unsigned int texture, const float *pos, float yAngle);
// Recomputes the bone matrices from the play clock (framePlayMs), for the next character draw.
void animBones(void);

#endif
