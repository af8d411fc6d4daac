// resModels: the six scene models and their textures, built from primitives at the scale the scene draws them.
#ifndef RES_MODELS_H
#define RES_MODELS_H

#include "resMesh.h"
#include "resPng.h"

// No state: each maker returns a fresh mesh and texture.

struct resModelOut {
  resMesh mesh;
  resImage tex;              // empty (w = 0) for an untextured model
};

// The character's bone pivots in its model frame: 0/1 hip/knee at -x, 2/3 at +x, 4/7 shoulder/elbow at +x,
// 5/6 at -x. The limbs are built through them.
extern const float resBonePivots[8][3];

resModelOut resMakeCharacter(void);   // PSS1: about 2.5 tall, faces +z, limbs bound to their bones
resModelOut resMakeGirl(void);        // Girl1: a standing girl 1.2 tall, drawn at scale 2
resModelOut resMakeTree(void);        // tree2UV: a conifer 2.45 tall, drawn at scale 4
resModelOut resMakeWall(void);        // wall1: a crenellated stone wall 8 long, 3 tall
resModelOut resMakeFurnace(void);     // furnaceUv: a stone furnace with a glowing mouth and a chimney
resModelOut resMakeIcosphere(void);   // icosphere: unit sphere about the origin, no texture

// Shared by the figure makers: a loft through points with a radius at each, and a painted face.
void resLimb(resMesh &m, const float (*pts)[3], const float *radii, int n, int segs, resUvRect uv, bool capStart,
             bool capEnd);
void resPaintHead(resImage &img, resPxRect r, resColor skin, resColor hair, resColor eyes, bool longHair);

#endif
