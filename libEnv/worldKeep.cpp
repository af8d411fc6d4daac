// worldKeep: save, reload and placing the unit (one function for keys, menu and prompts); the tic's streaming.
#include "worldKeep.h"

#include <cstdio>

#include "main.h"
#include "plimbUi.h"
#include "settings.h"
#include "terRecover.h"
#include "terUndo.h"
#include "trelGravity.h"
#include "trelInv.h"
#include "trelStructFile.h"
#include "trelStructKeep.h"
#include "trelTerrain.h"

void worldUnitToSpawn(void) {
  if (gMem == nullptr) return;
  // The reset streams around the spawn chunk; changed chunks it drops are held, or saved with saving on.
  int spawn[2] = {0, 0};
  terRecoverStreamOut(teras, spawn, terrainViewRadius, savingOn);
  resetUnit(gMem, teras, terrainViewRadius, savingOn);
  terRecoverStreamDone();
  printf("Streaming: finished around (%d, %d)\n", gMem->chunkCoords[0], gMem->chunkCoords[1]);
  // The topmost surface there, also above the reset's search height. With no ground even there (every chunk
  // file around it refused) the unit waits, unplaced, instead of falling for ever: R, V or Load place it.
  if (!gravPlaceOnGround(gMem, teras)) {
    printf("worldUnitToSpawn(): no ground at the spawn either; the unit waits for ground\n");
    gMem->typeIndex = 8;
    gMem->curMoveSpeed = 0.0f;
    for (int i = 0; i < 3; i++) gMem->curMoveVec[i] = gMem->tmpMoveVec[i] = 0.0f;
  }
}

// The one placement rule: on the ground at the unit's x and z, else at the spawn.
static void placeRule(trelGravity *unit, ArrayList *terList) {
  if (gravPlaceOnGround(unit, terList)) return;
  printf("worldCommand(): no ground under the unit in chunk (%d, %d); back to the spawn\n", unit->chunkCoords[0],
         unit->chunkCoords[1]);
  if (unit == gMem && terList == teras) {
    worldUnitToSpawn();
  } else {
    unit->typeIndex = 7;  // not the program's unit: it falls
  }
}

static int saveAll(void) {
  int chunksFailed = terRecoverSaveWorld(teras);
  int structures = trelStructSave(terWorldDir());
  if (structures) {
    trelStructMarkSaved();
    terRecoverFileSaved(TREL_STRUCT_FILE_NAME);
  }
  int items = trelItemsSave(terWorldDir());
  if (items) {
    trelItemsMarkSaved();
    terRecoverFileSaved(TREL_ITEMS_FILE_NAME);
  }
  printf("Save: finished\n");  // every file of this save is in place (or reported): world/ may be read now
  return chunksFailed == 0 && structures && items;
}

static void reloadAll(int traced) {
  trelStructLoad(terWorldDir());
  trelStructMarkSaved();  // a refused file leaves none standing: none is then what the world holds
  trelItemsLoad(terWorldDir());
  trelItemsMarkSaved();
  teras = terReloadWorld(teras, gMem->chunkCoords, terrainViewRadius - 1, traced);
  // The slots still name the released chunks until the unit is placed again: empty them now.
  for (int i = 0; i < 7; i++) gMem->terArray[i] = nullptr;
  terUndoClear();            // the history describes the chunks just replaced
  terRecoverDropSession();   // the player gave this run's unsaved edits up: their recovery copies go too
  placeRule(gMem, teras);
  if (traced) printf("worldLoaded\n");
}

int worldCommand(int action) {
  switch (action) {
    case uiWorldSave:
      return saveAll();
    case uiWorldReload:
    case uiWorldReloadTraced:
      if (gMem == nullptr) return 0;
      reloadAll(action == uiWorldReloadTraced);
      return 1;
    case uiWorldPlaceUnit:
      if (gMem == nullptr) return 0;
      placeRule(gMem, teras);
      return 1;
    default:
      return 0;
  }
}

void worldKeepInstall(void) {
  uiShell.worldCommand = worldCommand;
  gravSetPlaceRule(placeRule);
  terRecoverFile structures = {TREL_STRUCT_FILE_NAME, "structures", trelStructRecoverText,
                               trelStructRecoverCheck, trelStructRecoverApply};
  terRecoverAddFile(&structures);
  terRecoverFile items = {TREL_ITEMS_FILE_NAME, "items", trelItemsRecoverText, trelItemsRecoverCheck,
                          trelItemsRecoverApply};
  terRecoverAddFile(&items);
}

void worldKeepStep(void) {
  if (gMem == nullptr || (gMem->chunkCoords[0] == oldCoords[0] && gMem->chunkCoords[1] == oldCoords[1])) return;
  int grounded = gMem->terArray[0] != nullptr;
  terRecoverStreamOut(teras, gMem->chunkCoords, terrainViewRadius, savingOn);
  walkOverEdge(gMem->chunkCoords, terrainViewRadius, teras, savingOn);
  terRecoverStreamDone();
  // Every chunk of this step is saved, held or dropped, and the hexagon around the unit is loaded.
  printf("Streaming: finished around (%d, %d)\n", gMem->chunkCoords[0], gMem->chunkCoords[1]);
  oldCoords[0] = gMem->chunkCoords[0];
  oldCoords[1] = gMem->chunkCoords[1];
  fillTerArray(gMem, teras);  // slots that were empty may hold a chunk now
  if (!grounded && gMem->terArray[0] != nullptr) {
    printf("worldKeepStep(): chunk (%d, %d) streamed in under the unit\n", gMem->chunkCoords[0],
           gMem->chunkCoords[1]);
    placeRule(gMem, teras);
  }
}

void worldKeepTic(unsigned nowMs) {
  terHeldRetry(nowMs, savingOn);
  terRecoverTic(teras, nowMs);
}
