// settings: the program-wide settings with their built-in defaults, and the shell's global objects.
#ifndef VIZ_SETTINGS_H
#define VIZ_SETTINGS_H

// Settings: set once here, changed only by the commands that toggle them (pause menu, keys).
// Owned by the shell for the whole run; nothing reads them from a file or the environment; the command line
// (commandLine.cpp) sets regDims (--window) and fullScreen (--fullscreen) before start-up.
extern int ticksPerSecond;
extern int fullScreen;
extern int fullDims[2];
extern int regDims[2];
extern int screenDims[2];
extern float near;
extern float far;
extern int minZoom;
extern float littleG;
extern float jumpScale;
extern float terrainScale;
extern int terrainEdge;
extern int terrainViewRadius;
extern int chunkArrayCoords[7][2];
extern int gameState;
extern int actionBarSelected;
extern int savingOn;
extern int terWireframe;
extern int terGap;
extern int wireTestTriangle;  // debug: the wireframe mode also draws the storage-buffer test triangle
extern int debugMode;
extern int enableFloatingList;
extern float pausePercent[4];
extern unsigned int animLength;
extern int myFontHeights[2];

#endif
