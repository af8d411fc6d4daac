// trel: OBJ models, the orbiting camera, the character, placed entities and the character's bones (GL-free).
#ifndef TREL_H
#define TREL_H

#include "trel/trelArrayList.h"

struct trelGravity;

// A mesh as the drawing passes upload it: one vertex numbering shared by positions and texture coordinates.
struct trelModel {
  unsigned int dimensions;  // 2 when the file has texture coordinates, else 1
  unsigned int numVerts;
  unsigned int numFaces;
  unsigned int *faces;      // 3 per triangle, owned
  float *verts;             // 3 per vertex, owned
  float *UVs;               // 2 per vertex, owned; null when dimensions is 1
  unsigned int tex;         // GL texture name; all bits set means none
};

struct trelCamera {
  float distance;           // eye to target
  float rots[3];            // [0] pitch, [1] yaw, [2] unused
  float *followVect;        // followed point (the unit's position); not owned
  float *position;          // offset from the followed point to the target; owned
  int *followChunk;         // chunk of the followed unit; not owned
  float pitchChosen;        // the pitch the player chose (drag, Home); rots[0] is steeper while the ground
                            // under the eye needs it, and returns to this one after
};

struct trelCharacter {
  trelModel *model;         // not owned
  float scale;
  float camY;
  float radius;
  float height;
};

// A placed instance of a shared model, in the frame of its chunk.
struct trelEntity {
  trelModel *model;         // not owned
  float scale;
  float loc[3];
  float rots[3];            // about x, y, z, applied in that order
  int chunkCoord[2];
};

// A pivot in the character's model frame with its key-frame angles.
struct trelBone {
  float loc[3];
  float *rots;              // numFrames * 3 angles (x, y, z per key frame), owned
};

const int numBones = 8;
const int numFrames = 5;
const unsigned int TREL_NO_TEX = 0xFFFFFFFFu;

// ---- state ----
// The window's size in pixels, owned by this module: the projection's aspect comes from it and the panels lay
// out in it. Set by the shell at start-up and by every resize (uiWindowSized).
extern int screenDims[2];
// Camera settings, owned by this module and fixed for the run: the near and far planes of the projection
// (4 and 200), the least zoom distance (0); and the walk cycle's length in ms (2000).
extern float near;
extern float far;
extern int minZoom;
extern unsigned int animLength;

// Scene objects, owned by this module: built once at start-up by the shell's myInit (initSceneLists,
// initSceneModels, initSceneCamera, initBones); the camera, character and entities live to the end of the
// process, closingScene frees the models, the bones and the bone matrices at shut-down.
extern trelCamera *myCam;
extern trelCharacter *myCharacter;
extern ArrayList *models;         // of trelModel *, owned
extern ArrayList *modelsFar;      // of trelModel *, owned, by the index of models: the coarser mesh the
                                  // resource generator made for drawing the model far away; null for none
extern ArrayList *entities;       // of trelEntity *, owned; structures placed while running are appended
extern int sceneEntityCount;      // entities of the start-up scene (set by initSceneModels): the ones after
                                  // them are placed structures, saved with the world (trelStructFile)
extern float *projMatrix;         // 16 floats: made by initSceneLists, rebuilt every tic by makeProjMatrix,
                                  // freed by the shell's closing

// Bone animation, owned by this module: bs, animMats and charBoneIndexs are made by initBones and freed by
// closingScene; startTime is set by the Space key and returned to 0 by animBones when the walk cycle is over.
extern trelBone *bs[numBones];
extern float *animMats;           // numBones consecutive 4x4 matrices
extern int *charBoneIndexs;       // two bones per vertex of the character model (-1 = none)
extern unsigned int charBoneVerts;  // vertices charBoneIndexs covers
extern unsigned int startTime;    // play clock (ms) of the last start; 0 = at rest

// Models (the OBJ subset: v, vt, and faces of three or more "a", "a/b", "a/b/c" or "a//c" corners, fanned into
// triangles; negative indexes count back). An empty, binary or face-less file is refused with a message.
// A "res/..." file name is read from the resource folder (trelRes.h).
trelModel *trelInitModel(void);
int trelReadModel(const char *filename, trelModel *model);
trelModel *trelMakeModel(const char *filename, unsigned int tex);
void trelFreeModel(trelModel *model);

// Camera and projection.
trelCamera *initCam(void);
void genCamTransMatrix3rd(const trelCamera *cam, float *matTrans);
void genCamTransVect3rd(const trelCamera *cam, float *vect);
void makeProjMatrix(const trelCamera *cam);
// Wheel zoom (wheelY > 0 is away from the user; out to trelCamZoomLimitNow) and left-drag orbit, for the
// event dispatch; the orbit keeps the pitch within [trelCamPitchMin, trelCamPitchMax], where the view stays
// upright with the eye above the target.
const float trelCamPitchMin = -1.5707963f;  // straight down
const float trelCamPitchMax = -0.1f;        // just above the horizon
void trelCamZoom(trelCamera *cam, int wheelY);
void trelCamOrbit(trelCamera *cam, int xrel, int yrel);
// Home: the start-up orbit (distance, pitch, target offset) with the yaw behind the given unit heading.
void trelCamHome(trelCamera *cam, float heading);
// Steepens the pitch until the eye is at least clearance above groundY (the ground under the eye);
// 1 when it changed the pitch. The chosen pitch stays.
int trelCamKeepAbove(trelCamera *cam, float groundY, float clearance);
// Turns the pitch back towards the chosen one by at most step radians.
void trelCamPitchBack(trelCamera *cam, float step);
// The farthest the wheel zooms out on a window of aspect ratio W / H when the ground is loaded reach units
// around the followed point in every direction: looking straight down, the picture's corners then still
// lie on loaded ground (the eye 3 above the target). Never below the start distance 10.
float trelCamZoomLimit(float aspect, float reach);
// The limit for this window and the world as streaming and a reload keep it loaded (trelCamZoomLimit with
// the reach of terrainViewRadius - 1 rings of chunks, less the walker's way from its chunk's middle): 126
// units, so 66.9 at 600 x 400, 58.8 at 16:9.
float trelCamZoomLimitNow(void);

// Character and entities.
trelCharacter *initCharacter(trelModel *model);
trelEntity *trelInitEntity(trelModel *model, float scale, const float *pos, const float *rots,
                           const int *chunkCoords);

// The initial scene, in myInit's order.
void initSceneLists(void);
void initSceneModels(unsigned int tree1Tex, unsigned int girlTex, unsigned int wall1Tex,
                     unsigned int furnaceTex);
void initSceneCamera(trelGravity *unit);
// The far mesh of models[i]'s model m (modelsFar), or null when it has none (or it could not be read).
trelModel *trelFarModel(const trelModel *m);
// The models and the bones, at shut-down (trelSceneReset does it too).
void closingScene(void);
// The module's reset: every scene object freed (models, entities, the camera, the character, the projection,
// the bones), the walk cycle at rest, no start-up entities, the placed structures' saved state forgotten
// (trelStructKeepReset). The window size and the camera settings stay.
void trelSceneReset(void);

// Bones.
trelBone *initBone(int frames);
void initBones(void);
void initBonesWith(const int *table, int tableInts);
int *trelCharBoneTable(const int *table, int tableInts, unsigned int numVerts);
void indexOrdererOn(int *pairs, unsigned int numVerts);
void indexOrderer(void);
void xyzRotMat(float *mat, float x, float y, float z);
void animBonesAt(unsigned int now);

#endif
