// settings: the shell's own settings with their built-in defaults.
#ifndef VIZ_SETTINGS_H
#define VIZ_SETTINGS_H

// Settings: set once here, changed only by the commands that toggle them (pause menu, keys).
// Owned by the shell for the whole run; nothing reads them from a file or the environment; the command line
// (commandLine.cpp) sets regDims (--window) and fullScreen (--fullscreen) before start-up.
// The settings the library reads are its modules' own: terrainScale, terrainEdge, terrainViewRadius and
// savingOn (trelTerrain.h), screenDims, near, far, minZoom and animLength (trel.h), myFontHeights
// (trelDrawText.h), gameState, actionBarSelected and pausePercent (plimbUi.h).
extern int ticksPerSecond;
extern int fullScreen;
extern int fullDims[2];
extern int regDims[2];
extern float littleG;
extern float jumpScale;
extern int terWireframe;
extern int terGap;
extern int wireTestTriangle;  // debug: the wireframe mode also draws the storage-buffer test triangle
extern int debugMode;
extern int enableFloatingList;

#endif
