// mouseEditDraw: the structure preview under the mouse, drawn as lines.
#include "mouseEdit.h"

#include <SDL2/SDL.h>

#include "frameView.h"
#include "renderScene.h"
#include "settings.h"
#include "trelTerrain.h"

void renderModelWireFrame(trelModel *mod, trelCamera *cam, const float *loc, const float *rots, float scale,
                          const int *chunkCoord) {
  if (!loc || !rots || !chunkCoord) return;
  renderModelInstance(mod, cam, loc, rots, scale, chunkCoord, 1);
}

// Drawn with the camera of the picture, as the pointer picks.
void renderStruture(void) {
  trelCamera *cam = frameViewCamera();
  if (cam == nullptr || models == nullptr || cam->followChunk == nullptr) return;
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
  float rots[3] = {0.0f, -cam->rots[1], 0.0f};
  renderModelWireFrame((trelModel *)arrayListGetPointer(models, structureModelIndex), cam, hit, rots, 1.0f,
                       cam->followChunk);
}
