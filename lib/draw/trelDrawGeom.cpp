// trelDrawGeom: the pixel-to-device rule shared by rectangles and text; no GL calls, so it tests without a context.
#include "trelDraw.h"

void trelRectToDevice(const int XYWH[4], int SW, int SH, float corners[8]) {
  // Each quotient is formed first and then added to itself, so the corners match the text quads exactly.
  float qx = (float)XYWH[0] / (float)SW;
  float qy = (float)(-XYWH[1]) / (float)SH;
  float qw = (float)XYWH[2] / (float)SW;
  float qh = (float)XYWH[3] / (float)SH;
  float x0 = (qx + qx) - 1.0f;
  float y0 = (qy + qy) + 1.0f;
  float x1 = x0 + (qw + qw);
  float y1 = y0 - (qh + qh);
  corners[0] = x0; corners[1] = y0;
  corners[2] = x1; corners[3] = y0;
  corners[4] = x1; corners[5] = y1;
  corners[6] = x0; corners[7] = y1;
}
