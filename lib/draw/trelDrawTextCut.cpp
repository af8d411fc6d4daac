// trelDrawTextCut: atlas coordinates and the rules that cut a text line; no GL calls.
#include "trelDrawText.h"

// Writes the corners as (uL,vT), (uR,vT), (uR,vB), (uL,vB). With atlasInfo[4] 256 and atlasInfo[0]
// 16 there are 16 columns, so c 65 falls in row 4, column 1.
void computeUVs(float UVs[8], int c, const int *atlasInfo, const float gDivAtlas[2]) {
  int cols = atlasInfo[4] / atlasInfo[0];
  int row = c / cols;
  int col = c - row * cols;
  float du = gDivAtlas[0], dv = gDivAtlas[1];
  float uL = (float)col * du, vT = (float)row * dv;
  float uR = du + uL, vB = dv + vT;
  UVs[0] = uL; UVs[1] = vT;
  UVs[2] = uR; UVs[3] = vT;
  UVs[4] = uR; UVs[5] = vB;
  UVs[6] = uL; UVs[7] = vB;
}

int trelCharInAtlas(char c, const int *atlasInfo) {
  // Bytes above 127 turn negative here even where plain char is unsigned.
  int sc = (int)(signed char)c;
  return sc >= atlasInfo[5] && sc < atlasInfo[5] + atlasInfo[6];
}

int trelTextCells(const char *str, int maxChars, int maxWidth, int gw) {
  int cells = 0;
  int remaining = maxWidth;
  for (int i = 0; i < maxChars; i++) {
    if (str[i] == '\0') break;
    // Only whole cells count: width 35 with gw 10 gives 3.
    if (remaining >= gw) {
      cells++;
      remaining -= gw;
    }
  }
  return cells;
}
