// main: the program shell: start-up, the fixed-rate loop, the tic and shut-down.
#ifndef VIZ_MAIN_H
#define VIZ_MAIN_H

#include <SDL2/SDL.h>

#include "trelGravity.h"

// Window and context: made by init, released by closing. Null when not (yet) made.
extern SDL_Window *gWindow;
extern SDL_GLContext gContext;

// Loop state: all 0 at start. running is set by main once init succeeded and cleared by the window's
// quit event or the pause menu's quit button; the loop finishes its pass and ends.
extern int running;
extern int mpt;                  // ms per tic: 1000 / ticksPerSecond
extern unsigned int nextTick;    // SDL ms time at or after which the next tic may start
extern int oldCoords[2];         // the unit's chunk at the last streaming check

// The walking unit: made and placed by myInit, moved every tic, freed at shut-down (modulesReset).
extern trelGravity *gMem;

int init(void);
// The pause menu's FullScreen: the window takes the whole display it is on, or goes back to its windowed place.
void switchFullScreen(void);
void myInit(void);
void gLoop(void);
void tic(void);
// One frame at alpha between the last two tics (loopClockAlpha): the 3D scene and the panels, not swapped.
void drawFrame(float alpha);
void closing(void);
void myClosing(void);

#endif
