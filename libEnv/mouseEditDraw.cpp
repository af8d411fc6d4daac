// mouseEditDraw: the structure preview under the mouse, drawn as lines.
#include "mouseEdit.h"

#include <SDL2/SDL.h>

#include "frameView.h"
#include "renderScene.h"
#include "settings.h"
#include "structEdit.h"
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
  if (structEditBusy()) return;  // a structure in the hand or under the pointer: nothing would be placed
  mouseEditPlace p;
  if (!mouseEditPlacement(x, y, &p)) return;
  if (p.slot != 0) {
    float ox = 0.0f;
    float oz = 0.0f;
    terSlotDelta(p.slot, 0, &ox, &oz);
    p.loc[0] += ox;
    p.loc[2] += oz;
  }
  renderModelWireFrame(p.model, cam, p.loc, p.rots, p.scale, cam->followChunk);
}
