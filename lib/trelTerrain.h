// trelTerrain: terrain chunks on the hexagonal lattice, their flat generation, chunk files and streaming.
#ifndef TREL_TERRAIN_H
#define TREL_TERRAIN_H

#include "trel/trelArrayList.h"

// One vertex. exists 0 marks a slot retired by editing (a later new vertex may reuse it).
struct vertTex {
  int exists;
  float loc[3];
  int texi;
};

// One triangle: indices into the chunk's vertex list; the order is the winding (normal (P1-P0)x(P2-P0)).
struct faceEle {
  int indexes[3];
};

// One chunk. numVerts and numFaces always equal the lengths of verts and faces.
struct trelTerrain {
  int numVerts;
  int numFaces;
  int chunkCoords[2];
  ArrayList *verts;       // of vertTex, blocks of terArrayListSize, overflow 200
  ArrayList *faces;       // of faceEle, blocks of terArrayListSize, overflow 200
  ArrayList *movedVerts;  // of int, blocks of 10; never filled
};

// Block size of a chunk's vertex and face lists.
extern int terArrayListSize;

// The loaded chunks: pointers to trelTerrain, owned by this list. Made by initTers at start-up,
// rebuilt by the reload command, kept full around the unit by walkOverEdge.
extern ArrayList *teras;

#endif
