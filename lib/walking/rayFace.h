// rayFace: sphere-against-triangle geometry: circular rays, barycentric pairs and nearest-feature classification.
#ifndef RAY_FACE_H
#define RAY_FACE_H

// Module state.
// Trace switch: owned by the developer (rayFaceDebugModeSet), 0 at start, never reset; changes no result.
extern int rayFaceDebugMode;

// A point of face f0, f1, f2 is f0 + b0*(f1 - f0) + b1*(f2 - f0); pairs are 2 floats.
// Surface type codes: 0 inside, 1 edge f0-f1, 2 edge f0-f2, 3 edge f1-f2, 4 corner f0, 5 corner f1, 6 corner f2.

// The pair of a point of type code type: on an edge (1 to 3) from its parameter t along the edge, (t, 0),
// (0, t), (1 - t, t); on a corner (4 to 6) exact, (0, 0), (1, 0), (0, 1). Inside (0) the pair is left as it is.
void rayTypePair(int type, float t, float *pair);
// The corner (4 to 6) a pair reached along a path lies on exactly: (0, 0) 4, (0, 1) 6, b0 = 1 5; 0 for none.
int rayPairCorner(const float *pair);

// The pair of w (a point relative to f0, or a direction) against v = f1 - f0, u = f2 - f0.
// Returns 0 and writes (0, 0) when the face is degenerate (no finite solve), 1 otherwise.
int baryFaceSolve(const float *v, const float *u, const float *w, float *retBarys);

float newerCircRayFaceScalar(const float *rPoint, const float *rVect, float radius, const float *f0,
                             const float *f1, const float *f2, float *retBarys, int *retType);
float newerCircRaySegScalar(const float *s0, const float *s1, const float *r0, const float *rv, float radius,
                            float *edgeScalar, int *retType);
float newCircRayPointScalar(const float *cPoint, const float *rPoint, const float *rVect, float radius);
void newPointFaceDist(const float *unitLoc, const float *f0, const float *f1, const float *f2, float *retDist,
                      int *retType, float *retBarys);
void checkEdgeBary(float bary, const float *unitVec, const float *f0, const float *f1, const float *edgeVec,
                   float *retDist, int *retType);
void baryFacePoint(float *point, const float *f0, const float *f1, const float *f2, const float *barys);
float pointFaceDist(const float *point, const float *vert0, const float *vert1, const float *vert2);
float pointSegDist(const float *pPoint, const float *vert0, const float *vert1);
void rayFaceDebugModeSet(int value);

#endif
