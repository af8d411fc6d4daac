// settings: storage and defaults of the shell's own settings.
#include "settings.h"

int ticksPerSecond = 20;
int fullScreen = 0;
int fullDims[2] = {1920, 1080};
int regDims[2] = {600, 400};
float littleG = -0.6f;
float jumpScale = 2.0f;
int terWireframe = 0;
int terGap = 0;
int wireTestTriangle = 0;
int debugMode = 0;
int enableFloatingList = 0;
