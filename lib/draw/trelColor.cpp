// trelColor: storage of the colour table.
#include "trelColor.h"

const float trelColors[numColors][4] = {
  {0.0f, 0.0f, 0.0f, 1.0f},                                  // colorBlack
  {1.0f, 1.0f, 1.0f, 1.0f},                                  // colorWhite
  {1.0f, 0.0f, 0.0f, 1.0f},                                  // colorRed
  {0.95f, 0.85f, 0.68f, 1.0f},                               // colorTan
  {231.0f / 256.0f, 229.0f / 256.0f, 228.0f / 256.0f, 1.0f}, // colorUbuDir
  {139.0f / 255.0f, 0.0f, 0.0f, 1.0f},                       // colorDRed
  {0.2f, 0.3f, 1.0f, 1.0f},                                  // colorLBlue
  {0.0f, 0.0f, 180.0f / 255.0f, 1.0f},                       // colorDBlue
  {0.5f, 0.5f, 0.5f, 1.0f},                                  // colorGray
  {0.7f, 0.7f, 0.7f, 1.0f},                                  // colorLGray
  {0.4f, 0.4f, 0.4f, 1.0f},                                  // colorMDGray
  {0.3f, 0.3f, 0.3f, 1.0f},                                  // colorDGray
  {1.0f, 0.9f, 0.0f, 1.0f},                                  // colorGold
};

const float *getColor(int id) {
  // Ids come from the enumeration; an out-of-range one would read past the table, so it falls back to black.
  if (id < 0 || id >= numColors) return trelColors[colorBlack];
  return trelColors[id];
}

void getColorAlpha(int id, float alpha, float out[4]) {
  const float *c = getColor(id);
  for (int i = 0; i < 3; i++) out[i] = c[i];
  out[3] = alpha;
}
