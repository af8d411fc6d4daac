// trel: the orbiting camera, the projection-and-view matrix, the character, entities and the initial scene.
#include "trel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trel/kolt.h"
#include "trelGravity.h"
#include "trelStruct.h"
#include "trelStructKeep.h"

int screenDims[2] = {600, 400};
float near = 4.0f;
float far = 200.0f;
int minZoom = 0;

trelCamera *myCam = nullptr;
trelCharacter *myCharacter = nullptr;
ArrayList *models = nullptr;
ArrayList *modelsFar = nullptr;
ArrayList *entities = nullptr;
int sceneEntityCount = 0;
float *projMatrix = nullptr;

// A camera built before the shell points it at the unit reads the origin instead of null.
static const float camNoFollow[3] = {0.0f, 0.0f, 0.0f};

// The start-up orbit: 10 from a target 3 above the unit, looking down at 45 degrees along the heading.
static void camStartOrbit(trelCamera *cam, float heading) {
  cam->distance = 10.0f;
  cam->rots[0] = -0.7853982f;
  cam->pitchChosen = cam->rots[0];
  cam->rots[1] = heading;
  cam->rots[2] = 0.0f;
  cam->position[0] = 0.0f;
  cam->position[1] = 3.0f;
  cam->position[2] = 0.0f;
}

trelCamera *initCam(void) {
  trelCamera *cam = (trelCamera *)malloc(sizeof(trelCamera));
  cam->followVect = nullptr;
  cam->followChunk = nullptr;
  cam->position = (float *)malloc(3 * sizeof(float));
  camStartOrbit(cam, 0.0f);
  return cam;
}

// The unit turns with the camera's yaw, so the start-up view for the unit's heading has that yaw.
void trelCamHome(trelCamera *cam, float heading) {
  if (cam) camStartOrbit(cam, heading);
}

// Every product is stored as float before it is used again, so the matrix matches the eye exactly.
void genCamTransMatrix3rd(const trelCamera *cam, float *matTrans) {
  const float *fv = cam->followVect ? cam->followVect : camNoFollow;
  float d = cam->distance;
  float a = (float)(d * cos((double)cam->rots[0]));
  float b = (float)(d * sin((double)cam->rots[0]));
  float c = (float)(sin((double)cam->rots[1]) * a);
  float e = (float)(cos((double)cam->rots[1]) * a);
  identityMatrix4(matTrans);
  matTrans[3] = c - fv[0] - cam->position[0];
  matTrans[7] = b - fv[1] - cam->position[1];
  matTrans[11] = e - fv[2] - cam->position[2];
}

void genCamTransVect3rd(const trelCamera *cam, float *vect) {
  const float *fv = cam->followVect ? cam->followVect : camNoFollow;
  float d = cam->distance;
  float z = (float)(d * -cos((double)cam->rots[0]));
  float y = (float)(d * -sin((double)cam->rots[0]));
  float x = (float)(sin((double)cam->rots[1]) * z);
  z = (float)(cos((double)cam->rots[1]) * z);
  vect[0] = x + fv[0];
  vect[1] = y + fv[1];
  vect[2] = z + fv[2];
  for (int i = 0; i < 3; i++) vect[i] = vect[i] + cam->position[i];
}

// Focal length 1, x scaled by the aspect ratio; depth is z * 2/(far - near) - (far + near)/(far - near), w = z.
void makeProjMatrix(const trelCamera *cam) {
  if (!projMatrix) projMatrix = (float *)calloc(16, sizeof(float));
  float *p = projMatrix;
  memset(p, 0, 16 * sizeof(float));
  p[0] = (float)screenDims[1] / (float)screenDims[0];
  p[5] = 1.0f;
  p[10] = 2.0f / (far - near);
  p[11] = -(far + near) / (far - near);
  p[14] = 1.0f;
  float tmp[16] = {};
  xRotMatrix4(tmp, -cam->rots[0]);
  matMatMult(p, tmp);
  yRotMatrix4(tmp, cam->rots[1]);
  matMatMult(p, tmp);
  genCamTransMatrix3rd(cam, tmp);
  matMatMult(p, tmp);
}

// One unit per notch; the eye never reaches the target (minZoom is 0), nor leaves the loaded world behind.
void trelCamZoom(trelCamera *cam, int wheelY) {
  float d = cam->distance - (float)wheelY;
  if (!(d > (float)minZoom)) return;
  float limit = trelCamZoomLimitNow();
  if (d > limit && d > cam->distance) d = cam->distance > limit ? cam->distance : limit;
  cam->distance = d;
}

float trelCamZoomLimit(float aspect, float reach) {
  const float startDistance = 10.0f, targetAbove = 3.0f;
  // Straight down the picture spans the eye's height once up and down and aspect times across.
  double corner = sqrt(1.0 + (double)aspect * (double)aspect);
  double d = (double)reach / corner - (double)targetAbove;
  return d > (double)startDistance ? (float)d : startDistance;
}

float trelCamZoomLimitNow(void) {
  float aspect = screenDims[1] > 0 ? (float)screenDims[0] / (float)screenDims[1] : 1.0f;
  // Streaming and a reload keep terrainViewRadius - 1 rings of chunks around the walker's chunk. Across the
  // hexagon's flat sides the rings lie 1.5 scale apart and the outer ones reach half a scale beyond their
  // middles at the notches between them; the walker may stand a scale off its chunk's middle.
  int rings = terrainViewRadius - 1;
  float reach = terrainScale * (1.5f * (float)(rings > 1 ? rings : 1) - 0.5f);
  return trelCamZoomLimit(aspect, reach);
}

static float camClampPitch(double pitch) {
  if (pitch < (double)trelCamPitchMin) return trelCamPitchMin;
  if (pitch > (double)trelCamPitchMax) return trelCamPitchMax;
  return (float)pitch;
}

// 100 pixels of drag turn the camera by one radian. The pitch stays between straight down and just above
// the horizon: past the one the picture turns upside down, past the other the eye sinks below the target.
void trelCamOrbit(trelCamera *cam, int xrel, int yrel) {
  cam->rots[0] = camClampPitch((double)cam->rots[0] + yrel / 100.0);
  cam->pitchChosen = camClampPitch((double)cam->pitchChosen + yrel / 100.0);
  cam->rots[1] = (float)((double)cam->rots[1] + xrel / 100.0);
}

// Steepens the pitch just enough to lift the eye to groundY + clearance; straight down is as far as it goes.
void trelCamPitchBack(trelCamera *cam, float step) {
  float want = cam->pitchChosen;
  if (cam->rots[0] < want - step) cam->rots[0] += step;
  else if (cam->rots[0] > want + step) cam->rots[0] -= step;
  else cam->rots[0] = want;
}

int trelCamKeepAbove(trelCamera *cam, float groundY, float clearance) {
  float eye[3] = {0.0f, 0.0f, 0.0f};
  genCamTransVect3rd(cam, eye);
  float want = groundY + clearance;
  if (eye[1] >= want || cam->distance <= 0.0f) return 0;
  double targetY = (double)eye[1] + cam->distance * sin((double)cam->rots[0]);
  double k = (targetY - (double)want) / (double)cam->distance;  // the largest sin(pitch) that clears
  if (k < -1.0) k = -1.0;
  double pitch = asin(k);
  cam->rots[0] = camClampPitch(pitch < (double)cam->rots[0] ? pitch : (double)cam->rots[0]);
  return 1;
}

trelCharacter *initCharacter(trelModel *model) {
  trelCharacter *ch = (trelCharacter *)malloc(sizeof(trelCharacter));
  ch->model = model;
  ch->scale = 1.0f;
  ch->camY = 0.0f;
  ch->radius = 0.7f;
  ch->height = 1.0f;
  return ch;
}

trelEntity *trelInitEntity(trelModel *model, float scale, const float *pos, const float *rots,
                           const int *chunkCoords) {
  trelEntity *ent = (trelEntity *)malloc(sizeof(trelEntity));
  ent->model = model;
  ent->scale = scale;
  memcpy(ent->loc, pos, 3 * sizeof(float));
  memcpy(ent->rots, rots, 3 * sizeof(float));
  memcpy(ent->chunkCoord, chunkCoords, 2 * sizeof(int));
  return ent;
}

// The shell's myInit calls this where it creates the lists; initSceneModels calls it too, so either works.
void initSceneLists(void) {
  if (!models) models = initArrayList(10, sizeof(void *), 10);
  // Blocks of 256: a builder places thousands, and every pass over them looks each one up by index, which
  // walks the chain block by block.
  if (!entities) entities = initArrayList(256, sizeof(void *), 10);
  if (!projMatrix) projMatrix = (float *)calloc(16, sizeof(float));
}

static void sceneAddEntity(int modelIndex, float scale, float x, float y, float z) {
  float loc[3] = {x, y, z};
  float rots[3] = {0.0f, 0.0f, 0.0f};
  int chunk[2] = {0, 0};
  trelModel *m = (trelModel *)arrayListGetPointer(models, modelIndex);
  arrayListAddEndPointer(entities, trelInitEntity(m, scale, loc, rots, chunk));
}

void initSceneModels(unsigned int tree1Tex, unsigned int girlTex, unsigned int wall1Tex,
                     unsigned int furnaceTex) {
  initSceneLists();
  const char *files[6] = {"res/model/PSS1.obj",   "res/model/tree2UV.obj",   "res/model/Girl1.obj",
                          "res/model/wall1.obj", "res/model/icosphere.obj", "res/model/furnaceUv.obj"};
  unsigned int texs[6] = {TREL_NO_TEX, tree1Tex, girlTex, wall1Tex, TREL_NO_TEX, furnaceTex};
  for (int i = 0; i < 6; i++) arrayListAddEndPointer(models, trelMakeModel(files[i], texs[i]));
  // Far meshes for what may stand by the thousand: the structure models.
  const char *far[6] = {nullptr, "res/model/far/tree2UV.obj", nullptr, "res/model/far/wall1.obj",
                        "res/model/far/icosphere.obj", "res/model/far/furnaceUv.obj"};
  if (!modelsFar) modelsFar = initArrayList(10, sizeof(void *), 10);
  for (int i = 0; i < 6; i++) arrayListAddEndPointer(modelsFar, far[i] ? trelMakeModel(far[i], texs[i]) : nullptr);

  int first = arrayListGetLength(entities);
  sceneAddEntity(1, 4.0f, 12.0f, 0.0f, 0.0f);
  sceneAddEntity(2, 2.0f, 20.0f, 0.0f, 10.0f);
  sceneAddEntity(1, 4.0f, -12.0f, 0.0f, 4.0f);
  sceneAddEntity(3, 1.0f, -16.0f, 0.0f, 20.0f);
  sceneAddEntity(5, 1.0f, 10.0f, 0.0f, 5.0f);
  ((trelEntity *)arrayListGetPointer(entities, first))->rots[1] = 0.5235988f;
  trelEntity *furnace = (trelEntity *)arrayListGetPointer(entities, first + 4);
  furnace->chunkCoord[0] = 2;
  furnace->chunkCoord[1] = 1;
  sceneEntityCount = arrayListGetLength(entities);

  myCharacter = initCharacter((trelModel *)arrayListGetPointer(models, 0));
}

trelModel *trelFarModel(const trelModel *m) {
  int n = models && modelsFar ? arrayListGetLength(models) : 0;
  for (int i = 0; i < n && i < arrayListGetLength(modelsFar); i++) {
    if (arrayListGetPointer(models, i) != m) continue;
    trelModel *f = (trelModel *)arrayListGetPointer(modelsFar, i);
    return f && f->numFaces > 0 && f->numVerts > 0 ? f : nullptr;  // an unreadable far mesh: the near one
  }
  return nullptr;
}

// The camera keeps pointers into the unit, so it follows every move without further calls.
void initSceneCamera(trelGravity *unit) {
  myCam = initCam();
  if (!unit) {
    printf("BUG initSceneCamera: no unit to follow\n");
    return;
  }
  myCam->followVect = unit->position;
  myCam->followChunk = unit->chunkCoords;
}

void trelSceneReset(void) {
  closingScene();
  for (int i = 0; i < arrayListGetLength(entities); i++) free(arrayListGetPointer(entities, i));
  freeArrayList(entities);
  entities = nullptr;
  sceneEntityCount = 0;
  if (myCam) free(myCam->position);
  free(myCam);
  myCam = nullptr;
  free(myCharacter);
  myCharacter = nullptr;
  free(projMatrix);
  projMatrix = nullptr;
  startTime = 0;
  trelStructKeepReset();
  trelStructReset();
}

// Shut-down share of the scene: the models and the bones. Camera, character and entities live on.
void closingScene(void) {
  int n = arrayListGetLength(models);
  for (int i = 0; i < n; i++) trelFreeModel((trelModel *)arrayListGetPointer(models, i));
  freeArrayList(models);
  models = nullptr;
  n = modelsFar ? arrayListGetLength(modelsFar) : 0;
  for (int i = 0; i < n; i++) {
    trelModel *f = (trelModel *)arrayListGetPointer(modelsFar, i);
    if (f) trelFreeModel(f);
  }
  if (modelsFar) freeArrayList(modelsFar);
  modelsFar = nullptr;
  if (myCharacter) myCharacter->model = nullptr;
  for (int b = 0; b < numBones; b++) {
    if (bs[b]) free(bs[b]->rots);
    free(bs[b]);
    bs[b] = nullptr;
  }
  free(animMats);
  animMats = nullptr;
  free(charBoneIndexs);
  charBoneIndexs = nullptr;
}
