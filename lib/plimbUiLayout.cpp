// plimbUiLayout: the rule that keeps panels inside the window; no GL calls.
#include "plimbUi.h"

#include "settings.h"

// One axis: start and length inside [areaStart, areaStart + areaLen).
static void fitSpan(int start, int len, int areaStart, int areaLen, int *outStart, int *outLen) {
  if (areaLen < 0) areaLen = 0;
  if (len > areaLen) len = areaLen;
  if (start + len > areaStart + areaLen) start = areaStart + areaLen - len;
  if (start < areaStart) start = areaStart;
  *outStart = start;
  *outLen = len;
}

void plimbFitRect(const int want[4], const int area[4], int out[4]) {
  int x = 0, y = 0, w = 0, h = 0;
  fitSpan(want[0], want[2], area[0], area[2], &x, &w);
  fitSpan(want[1], want[3], area[1], area[3], &y, &h);
  out[0] = x;
  out[1] = y;
  out[2] = w;
  out[3] = h;
}

void plimbFitScreen(const int want[4], int out[4]) {
  const int area[4] = {0, 0, screenDims[0], screenDims[1]};
  plimbFitRect(want, area, out);
}
