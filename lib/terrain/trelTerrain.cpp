// trelTerrain: flat chunk generation on the hexagonal grid, chunk placement, accessors, releasing chunks.
#include "trelTerrain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "trel/trelMem.h"

// Builds flat hexagonal chunks and does the arithmetic that places them, finds neighbours and
// tells which chunk a point lies in. initTerrain makes one chunk: the vertex generator appends
// rows in a fixed order, and the face generator computes its indices from that order alone. Two
// lattices are in use, grid steps inside a chunk (terToWorld) and chunk offsets in the world
// (terToWorldNew). initTers fills the shared list teras, and terReset frees it together with the
// held chunks.
int terArrayListSize = 250;
float terrainScale = 18.0f;
int terrainEdge = 6;
int terrainViewRadius = 6;
int savingOn = 0;
// terBorderSlots names slots by their position here, so the two tables must change together.
// Opposite neighbours are three slots apart: 1 and 4, 2 and 5, 3 and 6.
const int chunkArrayCoords[7][2] = {{0, 0}, {-1, 1}, {0, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}};
ArrayList *teras = nullptr;

// Exact double constants of the grid: the last bits matter for matching vertex positions across chunks.
static const double terCos30 = 0.8660254037844387;
static const double terSin30 = 0.49999999999999994;
static const double terCos60 = 0.5000000000000001;
static const double terSin60 = 0.8660254037844386;

int terOverflow(void) { return (int)(terArrayListSize * 0.8); }

// The centre plus rings of 6, 12, 18 and so on: radius 6 gives 127.
int numHexVerts(int radius) { return 3 * radius * (radius + 1) + 1; }

// Six triangular sectors of radius * radius faces each: radius 6 gives 216.
int numHexFaces(int radius) { return 6 * radius * radius; }

// First output gets the Z part, second the X part; float rounding after each addition.
void terToWorld(int tx, int ty, float *wx, float *wy, float scale) {
  *wx = (float)(*wx + (double)scale * (terCos30 * tx));
  *wy = (float)(*wy + (double)scale * (terSin30 * tx));
  *wy = (float)(*wy + (double)scale * (terSin30 * (2 * ty)));
}

// The larger of -radius and -radius - r, which cuts the slanted corners off: with radius 6, row 6
// runs from -6 to 0 and row -6 from 0 to 6.
int hexRowFirst(int radius, int r) { return (-radius > -radius - r) ? -radius : -radius - r; }

int hexRowLast(int radius, int r) { return (radius < radius - r) ? radius : radius - r; }

// Rows go from r = radius down, columns upwards. For radius 1 the rows hold indices 0-1, 2-4 and
// 5-6; genHexFaceAL relies on exactly this order.
void genHexVertsAL(int radius, float scale, ArrayList *verts) {
  for (int r = radius; r >= -radius; r--) {
    int cLast = hexRowLast(radius, r);
    for (int c = hexRowFirst(radius, r); c <= cLast; c++) {
      // terToWorld adds to its outputs, so both must start at zero.
      float z = 0.0f;
      float x = 0.0f;
      terToWorld(r, c, &z, &x, scale);
      vertTex *v = (vertTex *)arrayListGetNext(verts);
      v->exists = 1;
      v->loc[0] = x;
      v->loc[1] = 0.0f;
      v->loc[2] = z;
      v->texi = 0;
    }
  }
}

static void addFace(ArrayList *faces, int i0, int i1, int i2) {
  faceEle *f = (faceEle *)arrayListGetNext(faces);
  f->indexes[0] = i0;
  f->indexes[1] = i1;
  f->indexes[2] = i2;
}

// Bands run top to bottom; u and l are the first vertex indices of the band's upper and lower rows.
void genHexFaceAL(int radius, ArrayList *faces) {
  // The loop stops before the last row because each band needs a row below it.
  int u = 0;
  for (int r = radius; r > -radius; r--) {
    int upLen = 2 * radius + 1 - abs(r);
    int l = u + upLen;
    int n = upLen - 1;
    if (r > 0) {
      // The lower row is one longer here, so the band starts and ends with a triangle based on it.
      // Radius 1 gives (2,0,3), (0,1,3), (3,1,4). The corner order keeps the normals pointing up.
      for (int k = 0; k <= n; k++) {
        addFace(faces, l + k, u + k, l + k + 1);
        if (k < n) {
          addFace(faces, u + k, u + k + 1, l + k + 1);
        }
      }
    } else {
      // From the middle row down the lower row is the shorter one, so the upper row has the extra
      // triangle: radius 1 gives (2,3,5), (5,3,6), (3,4,6).
      for (int k = 0; k < n; k++) {
        addFace(faces, u + k, u + k + 1, l + k);
        if (k < n - 1) {
          addFace(faces, l + k, u + k + 1, l + k + 1);
        }
      }
    }
    u = l;
  }
}

// Revisions, owned by this module: the last one handed out; never reset, so no two chunk states share one.
static unsigned terLastRevision = 0;

unsigned terNextRevision(void) {
  terLastRevision++;
  return terLastRevision;
}

void terTouch(trelTerrain *ter) { ter->revision = terNextRevision(); }

void terMarkEdited(trelTerrain *ter) {
  ter->unsaved = 1;
  terTouch(ter);
}

// scale is the distance between neighbouring vertices here, while terToWorldNew takes the
// circumradius of a chunk. The caller owns the result.
trelTerrain *initTerrain(int edge, int x, int y, float scale) {
  trelTerrain *ter = (trelTerrain *)trelAlloc(sizeof(trelTerrain), "initTerrain()");
  ter->chunkCoords[0] = x;
  ter->chunkCoords[1] = y;
  ter->unsaved = 0;
  ter->saveErrno = 0;
  ter->saveWarned = 0;
  ter->revision = terNextRevision();
  // These formulas must agree with the number of records the two generators append below.
  ter->numVerts = numHexVerts(edge);
  ter->numFaces = numHexFaces(edge);
  ter->verts = initArrayList(terArrayListSize, sizeof(vertTex), terOverflow());
  ter->faces = initArrayList(terArrayListSize, sizeof(faceEle), terOverflow());
  genHexVertsAL(edge, scale, ter->verts);
  genHexFaceAL(edge, ter->faces);
  ter->movedVerts = initArrayList(10, sizeof(int), 10);
  return ter;
}

// The start-up hexagon around (0, 0), built as streaming builds chunks: the stored world comes back by itself.
void initTers(void) {
  printf("initTers()\n");
  // A list already in teras is not freed here, so terReset has to come first when starting again.
  teras = initArrayList(10, sizeof(trelTerrain *), 10);
  const int middle[2] = {0, 0};
  terFillHexagon(teras, middle, 5, terrainScale, terrainEdge, 0);
}

// Overwrites its outputs, unlike terToWorld. At scale 18, chunk (1, 0) lies at about (27, 15.59)
// and chunk (0, 1) at about (0, 31.18).
void terToWorldNew(int tx, int ty, float *wx, float *wy, float scale) {
  *wx = (float)((double)scale * (terCos60 * (3 * tx)));
  *wy = (float)((double)scale * (terSin60 * tx));
  *wy = (float)((double)scale * (terSin60 * (2 * ty)) + *wy);
}

int terSlotOf(int da, int db) {
  for (int i = 0; i < 7; i++) {
    if (chunkArrayCoords[i][0] == da && chunkArrayCoords[i][1] == db) {
      return i;
    }
  }
  return -1;
}

void terSlotDelta(int a, int b, float *x, float *z) {
  int da = chunkArrayCoords[a][0] - chunkArrayCoords[b][0];
  int db = chunkArrayCoords[a][1] - chunkArrayCoords[b][1];
  terToWorldNew(da, db, x, z, terrainScale);
}

void terBorderSlots(const float *p, int slots[3]) {
  // Each row starts with the slot whose sector holds the angle, then its two neighbours. An angle
  // of 40 degrees takes row 0: slot 3 lies at 30 degrees, slot 2 at 90 and slot 4 at -30.
  static const int table[6][3] = {{3, 2, 4}, {2, 1, 3}, {1, 6, 2}, {4, 3, 5}, {5, 4, 6}, {6, 5, 1}};
  const double third = 1.0471975511965976;
  const double twoThirds = 2.0943951023931953;
  double theta = (double)(float)atan2((double)p[2], (double)p[0]);
  int row = 5;  // theta <= -2pi/3, or NaN
  if (theta > 0.0 && theta < third) {
    row = 0;
  } else if (theta >= third && theta < twoThirds) {
    row = 1;
  } else if (theta >= twoThirds) {
    row = 2;
  } else if (theta > -third && theta <= 0.0) {
    row = 3;
  } else if (theta > -twoThirds && theta <= -third) {
    row = 4;
  }
  for (int i = 0; i < 3; i++) {
    slots[i] = table[row][i];
  }
}

// Tile k lives in atlas cell (k mod 3, k div 3) counted from the image's top-left; cells are a third wide.
const char *const terAtlasResName = "res/Terrain/atlas4.png";
const float terTileSampleUV[6] = {0.02f, 0.98f, 0.31f, 0.98f, 0.15f, 0.68f};

// When corners 1 and 2 differ, corner 0 either belongs to the majority or decides a three-way tie:
// (2,5,5) gives 5, (2,5,2) gives 2. The double modulo brings negative values into range, so -1
// becomes 8.
int terFaceTile(int t0, int t1, int t2) { return ((((t1 == t2) ? t1 : t0) % 9) + 9) % 9; }

void terTileUV(int tile, int corner, float uv[2]) {
  // Tile 5 is column 2, row 1, so its corner 0 lands at about (0.687, 0.647); v falls as the row
  // grows.
  uv[0] = terTileSampleUV[2 * corner] + (float)(tile % 3) / 3.0f;
  uv[1] = terTileSampleUV[2 * corner + 1] - (float)(tile / 3) / 3.0f;
}

// Cuts the plane into cells half a scale wide and half a chunk high, then finds the chunk from the
// cell. At scale 18, (27, 20) gives gx 3, gz 1 and so chunk (1, 0).
void worldToTer(float wx, float wz, int *terX, int *terZ, float scale) {
  int sx = (wx < 0) ? -1 : 1;
  float dx = scale / 2;
  float dz = (float)((double)scale * 0.8660254037844387);
  int gx = (int)(wx / dx);
  int gz = (int)(wz / dz);
  float fx = (wx - gx * dx) / dx;
  float fz = (wz - gz * dz) / dz;
  // The cast truncates towards zero; this turns gz into a floor, so fz runs upwards from the
  // cell's lower edge for negative z too.
  if (fz < 0) {
    gz = gz - 1;
    fz = fz + 1;
  }
  // Mirrors negative x, so one slant test serves both sides.
  fx = sx * fx;
  int a = (gx + sx) / 3;
  int g = gz - a;
  // Half of g, rounded up for either sign: 1 gives 1, -1 gives 0.
  int b = (g > 0) ? (g + 1) / 2 : g / 2;
  // Strips where the chunk boundary is slanted: pick the side of the slant.
  if (abs(gx) % 3 == 1) {
    // At scale 18, (14, 10) has fx 0.56 and fz 0.64, beyond the diagonal, so it moves from chunk
    // (0, 0) to (1, 0).
    if (g % 2 == 0 && fx > 1 - fz) {
      if (gx > 0) {
        a = a + 1;
      } else {
        a = a - 1;
        b = b + 1;
      }
    } else if (g % 2 != 0 && fx > fz) {
      if (gx > 0) {
        a = a + 1;
        b = b - 1;
      } else {
        a = a - 1;
      }
    }
  }
  *terX = a;
  *terZ = b;
}

faceEle *getTerFaceEle(trelTerrain *ter, int faceIndex) {
  return (faceEle *)ArrayListElePtr(ter->faces, faceIndex);
}

int *terFaceVertIs(trelTerrain *ter, int faceIndex) { return getTerFaceEle(ter, faceIndex)->indexes; }

int *getTerFace(trelTerrain *ter, int faceIndex) { return terFaceVertIs(ter, faceIndex); }

vertTex *getTerVert(trelTerrain *ter, int vertIndex) {
  return (vertTex *)ArrayListElePtr(ter->verts, vertIndex);
}

float *terVert(trelTerrain *ter, int vertIndex) { return getTerVert(ter, vertIndex)->loc; }

float *getTerVertLoc(trelTerrain *ter, int vertIndex) { return terVert(ter, vertIndex); }

// The pointers lead into the vertex records, so a write through them moves the vertex for every
// face that uses it.
void terFaceVerts(trelTerrain *ter, int faceIndex, float **p0, float **p1, float **p2) {
  int *is = terFaceVertIs(ter, faceIndex);
  *p0 = terVert(ter, is[0]);
  *p1 = terVert(ter, is[1]);
  *p2 = terVert(ter, is[2]);
}

int terNumVerts(const trelTerrain *ter) { return ter ? ter->numVerts : 0; }

int terNumFaces(const trelTerrain *ter) { return ter ? ter->numFaces : 0; }

// Does not take the chunk out of any list, so the caller must drop or replace pointers to it.
void freeTerrain(trelTerrain *ter) {
  if (!ter) {
    return;
  }
  freeArrayList(ter->verts);
  freeArrayList(ter->faces);
  freeArrayList(ter->movedVerts);
  free(ter);
}

void terReset(void) {
  freeWorld(teras);
  teras = nullptr;
  terHeldFreeAll();
  savingOn = 0;
}

void freeWorld(ArrayList *terList) {
  for (ArrayList *block = terList; block != nullptr; block = block->next) {
    trelTerrain **chunks = (trelTerrain **)arrayListData(block);
    for (int i = 0; i < block->curEles; i++) {
      // Chunks go before the list, which holds only their pointers; a null place is passed over by
      // freeTerrain.
      freeTerrain(chunks[i]);
    }
  }
  freeArrayList(terList);
}
