// resAtlas: paints the 3 x 3 terrain tile atlas and describes which tile index sits in which cell.
#ifndef RES_ATLAS_H
#define RES_ATLAS_H

#include <string>

#include "resPaint.h"
#include "resPng.h"

// No state. Tile k occupies cell column k mod 3 and row k div 3 counted from the image's top (the terrain
// shader moves its sample triangle, which starts in the top-left cell, by those steps).

const int resAtlasSize = 512;        // power of two; each cell is a third of it
const int resAtlasTiles = 9;

const char *resAtlasTileName(int tile);
// Tile `tile` at cell-local s, t; periodic with period 1 in both, which makes the cells tile seamlessly.
resColor resAtlasTile(int tile, float s, float t);
resImage resAtlasMake(void);
std::string resAtlasReadme(void);    // the cell table, for the README

#endif
