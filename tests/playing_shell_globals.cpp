// playing_shell_globals: the shell's own globals (normally in main.cpp) for tests that link the input modules alone.
#include "main.h"

SDL_Window *gWindow = nullptr;
SDL_GLContext gContext = nullptr;
int running = 0;
int mpt = 0;
unsigned int nextTick = 0;
int oldCoords[2] = {0, 0};
trelGravity *gMem = nullptr;
