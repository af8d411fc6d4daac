// trelColor: the fixed table of colours every panel picks its colours from.
#ifndef TREL_COLOR_H
#define TREL_COLOR_H

enum trelColorEnum {
  colorBlack,
  colorWhite,
  colorRed,
  colorTan,
  colorUbuDir,
  colorDRed,
  colorLBlue,
  colorDBlue,
  colorGray,
  colorLGray,
  colorMDGray,
  colorDGray,
  colorGold,
  numColors
};

// Constant data: red, green, blue, alpha per colour. No state changes at run time.
extern const float trelColors[numColors][4];

// The 4 floats of colour id (a trelColorEnum value).
const float *getColor(int id);
// Colour id with its alpha replaced: the translucent backings behind text drawn over the scene.
void getColorAlpha(int id, float alpha, float out[4]);

#endif
