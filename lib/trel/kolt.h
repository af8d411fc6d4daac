// kolt: vector and matrix math over caller-owned float arrays (row-major 4x4, column vectors).
#ifndef TREL_KOLT_H
#define TREL_KOLT_H

// Stateless: nothing here keeps anything between calls.

void vectAdd(const float *a, const float *b, float *vSet, int length);
void vectSub(const float *a, const float *b, float *vSet, int length);
void vectMultScalar(float *vect, float scalar, int length);
float dotProd(const float *vect1, const float *vect2, int length);
float vectNorm(const float *vec, int length);
void vectNormalize(float *vec, int length);
void vectScaleTo(float *vect, float scalar, int length);
void crossProd3(const float *a, const float *b, float *vSet);
// The normal of face p, q, r: (q - p) x (r - p), not made unit length. Every face normal is this one (the mesh's
// winding gives its side).
void faceNorm(const float *p, const float *q, const float *r, float *norm);
void axisAlignNewer(const float *f0, const float *f1, const float *f2, float *dx, float *dz);
void quadEq(float a, float b, float c, float *ret);
int lowestPosFloat(const float *floats, int numFloats);
int lowestGreatZeroFloat3(float f0, float f1, float f2);

void matMatMult(float *mat1, const float *mat2);
void matVectMult(const float *mat, const float *vect, float *newVect);
void identityMatrix4(float *mat);
void xRotMatrix4(float *mat, float thea);
void yRotMatrix4(float *mat, float thea);
void zRotMatrix4(float *mat, float thea);

void matSquare(float *mat);
void matSquareVar(float *mat, int length);
void matVect3Mult(const float *mat, const float *vect, float *newVect);
void matVectMultVar(const float *mat, const float *vect, float *newVect, int width);
float *crossProduct3(const float *a, const float *b);
int vectVectSame(const float *a, const float *b, int length);
float matDet2(const float *mat);
float matDet3(const float *mat);
float compareAngle(const float *normal, const float *compVec, const float *vect);

void sayVect(const char *str, const float *vect, int length);
void sayMat4(const char *str, const float *mat);
void sayMat(const char *str, const float *mat, int width, int height);

#endif
