// settings: storage and defaults of the program-wide settings.
#include "settings.h"

int ticksPerSecond = 20;
int fullScreen = 0;
int fullDims[2] = {1920, 1080};
int regDims[2] = {600, 400};
int screenDims[2] = {600, 400};
float near = 4.0f;
float far = 200.0f;
int minZoom = 0;
float littleG = -0.6f;
float jumpScale = 2.0f;
float terrainScale = 18.0f;
int terrainEdge = 6;
int terrainViewRadius = 6;
int chunkArrayCoords[7][2] = {{0, 0}, {-1, 1}, {0, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}};
int gameState = 1;
int actionBarSelected = 2;
int savingOn = 0;
int terWireframe = 0;
int terGap = 0;
int wireTestTriangle = 0;
int debugMode = 0;
int enableFloatingList = 0;
float pausePercent[4] = {0.4f, 0.2f, 0.2f, 0.4f};
unsigned int animLength = 2000;
int myFontHeights[2] = {16, 32};
