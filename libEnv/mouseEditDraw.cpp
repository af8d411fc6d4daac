// mouseEditDraw: the structure preview under the mouse, drawn as lines.
#include "mouseEdit.h"

#include <SDL2/SDL.h>

#include "renderScene.h"
#include "settings.h"
#include "trelTerrain.h"

void renderModelWireFrame(trelModel *mod, trelCamera *cam, const float *loc, const float *rots, float scale,
                          const int *chunkCoord) {
  if (!loc || !rots || !chunkCoord) return;
  renderModelInstance(mod, cam, loc, rots, scale, chunkCoord, 1);
}

void renderStruture(void) {
  if (myCam == nullptr || models == nullptr || myCam->followChunk == nullptr) return;
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  float hit[3] = {0.0f, 0.0f, 0.0f};
  int slot = mouseEditPick(x, y, hit);
  if (slot < 0) return;
  if (slot != 0) {
    float ox = 0.0f;
    float oz = 0.0f;
    terSlotDelta(slot, 0, &ox, &oz);
    hit[0] += ox;
    hit[2] += oz;
  }
  float rots[3] = {0.0f, -myCam->rots[1], 0.0f};
  renderModelWireFrame((trelModel *)arrayListGetPointer(models, structureModelIndex), myCam, hit, rots, 1.0f,
                       myCam->followChunk);
}
