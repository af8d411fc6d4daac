// trelBones: the character's eight bones, the per-vertex bone pairs and the key-framed walk cycle.
#include "trel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trel/kolt.h"
#include "trelCharBones.h"

trelBone *bs[numBones] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
float *animMats = nullptr;
int *charBoneIndexs = nullptr;
unsigned int startTime = 0;
unsigned int animLength = 2000;

unsigned int charBoneVerts = 0;

static const float boneLocs[numBones][3] = {
    {-0.117224f, 1.068889f, 0.119589f}, {-0.198058f, 0.592103f, 0.245403f},
    {0.144976f, 1.075612f, 0.127528f},  {0.2123f, 0.5640798f, 0.218364f},
    {0.337628f, 2.150771f, -0.029943f}, {-0.289486f, 2.220693f, -0.029288f},
    {-0.745905f, 1.74538f, -0.068883f}, {0.748504f, 1.699105f, -0.115619f}};

static void translate4(float *m, float x, float y, float z) {
  identityMatrix4(m);
  m[3] = x;
  m[7] = y;
  m[11] = z;
}

trelBone *initBone(int frames) {
  trelBone *b = (trelBone *)malloc(sizeof(trelBone));
  b->loc[0] = b->loc[1] = b->loc[2] = 0.0f;
  b->rots = (float *)calloc((size_t)(frames > 0 ? frames : 1) * 3, sizeof(float));
  return b;
}

// A copy of the stored table sized to the model: vertices beyond the table, and entries naming no
// existing bone, get -1, so neither the upload nor the shader ever reads past what exists.
int *trelCharBoneTable(const int *table, int tableInts, unsigned int numVerts) {
  int *pairs = (int *)malloc((2 * (size_t)numVerts + 1) * sizeof(int));
  for (unsigned int i = 0; i < 2 * numVerts; i++) {
    int v = (table && (long)i < (long)tableInts) ? table[i] : -1;
    pairs[i] = (v >= 0 && v < numBones) ? v : -1;
  }
  return pairs;
}

// Inner bone first: the shader applies the first index before the second, so a shin bends at the
// knee (1, 3) before the hip (0, 2) swings it.
void indexOrdererOn(int *pairs, unsigned int numVerts) {
  for (unsigned int i = 0; i < numVerts; i++) {
    int *p = pairs + 2 * i;
    if (p[1] == -1) continue;
    if (p[0] == 0 && p[1] == 1) {
      p[0] = 1;
      p[1] = 0;
    } else if (p[0] == 2 && p[1] == 3) {
      p[0] = 3;
      p[1] = 2;
    }
  }
}

void indexOrderer(void) {
  if (charBoneIndexs) indexOrdererOn(charBoneIndexs, charBoneVerts);
}

void xyzRotMat(float *mat, float x, float y, float z) {
  float r[16] = {};
  identityMatrix4(mat);
  xRotMatrix4(r, x);
  matMatMult(mat, r);
  yRotMatrix4(r, y);
  matMatMult(mat, r);
  zRotMatrix4(r, z);
  matMatMult(mat, r);
}

// The bone set-up of start-up, from a given per-vertex table (tableInts ints, two per vertex).
void initBonesWith(const int *table, int tableInts) {
  for (int b = 0; b < numBones; b++) {
    if (bs[b]) free(bs[b]->rots);
    free(bs[b]);
    bs[b] = initBone(numFrames);
    memcpy(bs[b]->loc, boneLocs[b], sizeof boneLocs[b]);
    memset(bs[b]->rots, 0, (size_t)numFrames * 3 * sizeof(float));
  }
  bs[0]->rots[3 * 1] = 0.7853982f;
  bs[0]->rots[3 * 3] = -0.7853982f;
  bs[1]->rots[3 * 1] = -0.5235988f;
  bs[1]->rots[3 * 3] = 0.5235988f;
  bs[2]->rots[3 * 1] = -0.7853982f;
  bs[2]->rots[3 * 3] = 0.7853982f;

  free(animMats);
  animMats = (float *)calloc(16 * numBones, sizeof(float));
  for (int b = 0; b < numBones; b++) identityMatrix4(animMats + 16 * b);

  trelModel *m = myCharacter ? myCharacter->model : nullptr;
  charBoneVerts = m ? m->numVerts : 0;
  if (m && (long)tableInts != 2 * (long)charBoneVerts)
    printf("initBones: the bone table covers %d vertices but the character model has %u; "
           "vertices beyond the table follow no bone\n", tableInts / 2, charBoneVerts);
  free(charBoneIndexs);
  charBoneIndexs = trelCharBoneTable(table, tableInts, charBoneVerts);
  indexOrderer();
}

// now: the millisecond clock. Writes the matrices the next character draw uses.
void animBonesAt(unsigned int now) {
  if (!animMats) return;
  for (int b = 0; b < numBones; b++) identityMatrix4(animMats + 16 * b);
  if (startTime == 0) return;
  if (animLength == 0) {
    startTime = 0;
    return;
  }
  // A frame between two tics may show a moment before the cycle began: at rest, the cycle still to come.
  int age = (int)(now - startTime);
  if (age < 0) return;
  float t = (float)age / (float)animLength;
  if (t > 1.0f) {
    startTime = 0;
    return;
  }
  const float segs = (float)(numFrames - 1);
  int frame = (int)(t * segs);
  float frac = segs * (t - (float)frame / segs);
  for (int b = 0; b < numBones; b++) {
    if (!bs[b]) continue;
    const float *r0 = bs[b]->rots + 3 * frame;
    float d[3] = {0.0f, 0.0f, 0.0f};
    if (frame + 1 < numFrames) {
      const float *r1 = r0 + 3;
      for (int i = 0; i < 3; i++) d[i] = (r1[i] - r0[i]) * frac;
    }
    const float *p = bs[b]->loc;
    float m[16] = {};
    float step[16] = {};
    translate4(m, p[0], p[1], p[2]);
    xyzRotMat(step, r0[0], r0[1], r0[2]);
    matMatMult(m, step);
    xyzRotMat(step, d[0], d[1], d[2]);
    matMatMult(m, step);
    translate4(step, -p[0], -p[1], -p[2]);
    matMatMult(m, step);
    memcpy(animMats + 16 * b, m, sizeof m);
  }
}

// The generated table of the shipped character model.
void initBones(void) {
  initBonesWith(boneIndexs, boneIndexsCount);
}
