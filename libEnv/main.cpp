// main: the program shell: start-up, the fixed-rate loop, the tic and shut-down.
#include "main.h"

#include <GL/glew.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commandLine.h"
#include "frameView.h"
#include "initGL.h"
#include "input.h"
#include "logNotice.h"
#include "loopClock.h"
#include "modules.h"
#include "mouseEdit.h"
#include "plimbUi.h"
#include "renderScene.h"
#include "renderWorld.h"
#include "sceneCam.h"
#include "settings.h"
#include "structEdit.h"
#include "trel.h"
#include "trel/kolt.h"
#include "trel/trelSay.h"
#include "terRecover.h"
#include "trelGravity.h"
#include "trelStruct.h"
#include "trelStructFile.h"
#include "trelStructKeep.h"
#include "terEdit.h"
#include "trelTerrain.h"
#include "unitControl.h"
#include "worldKeep.h"

SDL_Window *gWindow = nullptr;
SDL_GLContext gContext = nullptr;

int running = 0;
int mpt = 0;
unsigned int nextTick = 0;
int oldCoords[2] = {0, 0};

trelGravity *gMem = nullptr;

// Set when the context lacks what the storage-buffer programs need: the process then exits non-zero
// instead of drawing garbage.
static int glFeaturesMissing = 0;
// Set when SDL, the window or the context could not be made, or the window would not be seen: the process
// then exits non-zero instead of reporting success.
static int startFailed = 0;

// A fault that ends start-up: in the trace as it stands, and on standard error (which --quiet leaves open).
static void startFault(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void startFault(const char *format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  fputs(text, stdout);
  size_t n = strlen(text);
  if (n > 0 && text[n - 1] == '\n') text[n - 1] = '\0';
  logNoticeFault("%s", text);
}

// A failed start-up step: prints its message with SDL's error text.
static int initFailed(const char *message) {
  startFault(message, SDL_GetError());
  startFailed = 1;
  return 0;
}

// With no display answering, SDL falls back to a driver that shows nothing (offscreen, dummy); running
// on it would look like a start to the player while nothing appears. Allowed only when asked for by name.
static int windowIsVisible(void) {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) {
    driver = "none";
  }
  if (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0) {
    return 1;
  }
  const char *asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && strstr(asked, driver) != nullptr) {
    return 1;
  }
  const char *display = SDL_getenv("DISPLAY");
  const char *error = SDL_GetError();
  startFault("No display to show the window on: SDL fell back to its '%s' video driver (SDL Error: %s; DISPLAY=%s)\n",
         driver, (error != nullptr && *error != '\0') ? error : "none", display != nullptr ? display : "(unset)");
  startFailed = 1;
  return 0;
}

static void startGlew(void) {
  glewExperimental = GL_TRUE;
  GLenum glewError = glewInit();
  if (glewError != GLEW_OK) {
    printf("Error initializing GLEW! %s\n", glewGetErrorString(glewError));
  }
  // GLEW may leave a stale error flag behind on a core context; it is not ours to report.
  while (glGetError() != GL_NO_ERROR) {
  }
}

static const char *glVersionText(void) {
  const GLubyte *version = glGetString(GL_VERSION);
  return version != nullptr ? (const char *)version : "unknown";
}

// Creates the GL context and starts GLEW; 0 (with the message printed) when no usable context comes.
static int makeGLContext(void) {
  gContext = SDL_GL_CreateContext(gWindow);
  if (gContext == nullptr) {
    return initFailed("OpenGL context could not be created! SDL Error: %s\n");
  }
  startGlew();
  const char *missing = missingGLFeature();
  if (missing != nullptr) {
    // Under X the request above yields a compatibility context of the highest version; elsewhere (EGL)
    // it may yield a true core profile. Ask once more, for a compatibility context of any version.
    printf("The OpenGL context (version %s) lacks %s; asking for a compatibility context\n", glVersionText(),
           missing);
    SDL_GL_DeleteContext(gContext);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    gContext = SDL_GL_CreateContext(gWindow);
    if (gContext == nullptr) {
      return initFailed("OpenGL context could not be created! SDL Error: %s\n");
    }
    startGlew();
    missing = missingGLFeature();
  }
  if (missing != nullptr) {
    startFault("The OpenGL context (version %s) lacks %s.\n", glVersionText(), missing);
    glFeaturesMissing = 1;
    return 0;
  }
  return 1;
}

int init(void) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    return initFailed("SDL could not initialize! SDL Error: %s\n");
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);

  SDL_DisplayMode desktop;
  if (fullScreen == 1 && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    // Full screen is the display's own size, whatever it is.
    fullDims[0] = screenDims[0] = desktop.w;
    fullDims[1] = screenDims[1] = desktop.h;
  }
  gWindow = SDL_CreateWindow("Ogl (VizEzuz)", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, screenDims[0],
                             screenDims[1], SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (gWindow == nullptr) {
    return initFailed("Window could not be created! SDL Error: %s\n");
  }
  if (!windowIsVisible()) {
    return 0;
  }
  // The panels are laid out for 600 x 400 and up (regDims may be larger: --window).
  SDL_SetWindowMinimumSize(gWindow, cmdWindowMinW, cmdWindowMinH);
  if (fullScreen == 1) {
    SDL_SetWindowFullscreen(gWindow, SDL_WINDOW_FULLSCREEN);
  } else {
    SDL_SetWindowPosition(gWindow, 65, 24);
  }

  if (!makeGLContext()) {
    return 0;
  }
  if (SDL_GL_SetSwapInterval(1) < 0) {
    printf("Warning: Unable to set VSync! SDL Error: %s\n", SDL_GetError());
  }

  initGL();
  myInit();
  return 1;
}

// The windowed place and size to go back to when full screen ends (set on entering it).
static int windowedXYWH[4] = {65, 24, 0, 0};

void switchFullScreen(void) {
  if (fullScreen == 0) {
    // The size of the display the window is on, whatever it is, from that display's corner.
    int display = SDL_GetWindowDisplayIndex(gWindow);
    if (display < 0) display = 0;
    SDL_DisplayMode mode;
    SDL_Rect bounds = {0, 0, fullDims[0], fullDims[1]};
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
      fullDims[0] = mode.w;
      fullDims[1] = mode.h;
    }
    SDL_GetDisplayBounds(display, &bounds);
    SDL_GetWindowPosition(gWindow, &windowedXYWH[0], &windowedXYWH[1]);
    windowedXYWH[2] = screenDims[0];
    windowedXYWH[3] = screenDims[1];
    SDL_SetWindowPosition(gWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(gWindow, fullDims[0], fullDims[1]);
    SDL_SetWindowFullscreen(gWindow, SDL_WINDOW_FULLSCREEN);
    uiWindowSized(fullDims[0], fullDims[1]);
  } else {
    int w = windowedXYWH[2] > 0 ? windowedXYWH[2] : regDims[0];
    int h = windowedXYWH[3] > 0 ? windowedXYWH[3] : regDims[1];
    SDL_SetWindowFullscreen(gWindow, 0);
    SDL_SetWindowSize(gWindow, w, h);
    SDL_SetWindowPosition(gWindow, windowedXYWH[0], windowedXYWH[1]);
    uiWindowSized(w, h);
  }
  fullScreen = fullScreen == 0 ? 1 : 0;
}

// Creates the walking unit at its spawn point, not yet placed on the terrain.
static trelGravity *makeUnit(void) {
  trelGravity *unit = (trelGravity *)calloc(1, sizeof(trelGravity));
  trelGravUnitReset(unit, -1.0f, 1.0f, -2.0f);
  return unit;
}

// The item form's picture of a structure item's model.
static void formModelPreview(int model, const int rect[4]) {
  if (models && model >= 0 && model < arrayListGetLength(models))
    renderModelPreview((trelModel *)arrayListGetPointer(models, model), rect);
}

void myInit(void) {
  modulesReset();
  if (enableFloatingList == 1) {
    initFloatingList();
  }
  trelGravFootprints = trelStructFootprints;  // placed structures block the walker

  worldKeepInstall();
  initSceneLists();
  initTers();
  initSceneModels(Tree1Tex, girlTex, wall1Tex, furnaceTex);
  trelStructLoad(terWorldDir());  // the structures placed and saved in an earlier run
  trelStructMarkSaved();

  gMem = makeUnit();
  worldCommand(uiWorldPlaceUnit);  // on the stored ground, mound or pit, as every replaced ground
  sayVect("gMem->position", gMem->position, 3);
  sayFloatArray("gMem->barys", gMem->barys, 2);

  initSceneCamera(gMem);
  initBones();
  initInv();
  trelItemsLoad(terWorldDir());  // the items made in an earlier run
  trelItemsMarkSaved();
  inputConnectPanels();
  uiShell.toggleFullScreen = switchFullScreen;
  uiShell.drawStructurePreview = renderStruture;
  uiShell.drawItemModel = formModelPreview;
  uiUseGL(vertexBuffer, uvBuffer, tex0);
  uiUseFonts();
  initUI();
  uiRecoverStartUp();
}

// Frames a second when the display does not tell its refresh rate.
static const int frameRateDefault = 60;

static int displayRefreshRate(void) {
  SDL_DisplayMode mode;
  if (gWindow != nullptr && SDL_GetWindowDisplayMode(gWindow, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return frameRateDefault;
}

// Dispatches every pending event; returns how many there were.
static int pollInput(void) {
  int n = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    dispatchInputEvent(&event);
    n++;
  }
  return n;
}

// Something on the screen changes between two tics: the walker or the camera moved in the last tic, the
// walk cycle plays, a notice fades. Frames then go at the display's rate; otherwise one per tic.
static int pictureMoving(void) {
  return frameViewMoving() || (startTime != 0 && gameState != 2) || uiNoticesFading();
}

// Trace marker between the steps of a tic or a frame, only in debug mode.
static void ticMarker(const char *marker) {
  if (debugMode == 1) {
    printf("%s\n", marker);
  }
}

void drawFrame(float alpha) {
  frameViewShow(alpha);
  const frameViewState *view = frameViewShown();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  makeProjMatrix(frameViewCamera());
  trelStructSettle(teras);  // structures rise and sink with the strokes, undos and chunks read under them
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  structEditPoint(mx, my);  // what the pointer is on in this picture; a carried structure follows it
  if (enableFloatingList == 1) {
    drawFloatingEles();
  }
  ticMarker("[skybox]");
  renderAllChunks();
  if (terWireframe == 1 && wireTestTriangle == 1) {
    renderTestSSBO();
  }
  ticMarker("[chunk]");
  renderAllEntities();
  if (structCarried) renderEntityHighlight(structCarried, frameViewCamera());
  else if (structPointed) renderEntityHighlight(structPointed, frameViewCamera());
  renderBrushRing();
  ticMarker("[ents]");
  animBonesAt(view->playMs);
  renderCharacterAt(myCharacter, PSS1Tex, view->pos, view->yAngle);
  ticMarker("[char]");
  renderUI2();
}

// The simulation keeps its tics on their grid; frames are drawn between them, each showing the moving
// things where they were at that moment between the last two tics, so the picture trails the simulation by
// at most one tic. Input is taken every pass, so a drag turns the view at the frame rate.
void gLoop(void) {
  printf("gLoop()\n");
  mpt = loopClockMsPerTic(ticksPerSecond);
  SDL_StartTextInput();
  frameViewReset(gMem, myCam);
  loopFrameClock frames = {0, 0, 1};
  loopClockFrameStart(&frames, SDL_GetTicks(), displayRefreshRate());
  int ticSinceFrame = 1;
  int inputSinceFrame = 0;
  while (running == 1) {
    if (pollInput() > 0) inputSinceFrame = 1;
    frameViewInput(gMem, myCam);
    unsigned int now = SDL_GetTicks();
    if (loopClockTake(now, &nextTick, mpt)) {
      hotBarChange = 1;
      frameViewTicBegin(gMem, myCam);
      tic();
      frameViewTicEnd(gMem, myCam);
      ticSinceFrame = 1;
      now = SDL_GetTicks();
    }
    int moving = inputSinceFrame || pictureMoving();
    if (running == 1 && (moving ? loopClockFrameTake(&frames, now) : ticSinceFrame)) {
      drawFrame(loopClockAlpha(now, nextTick, mpt));
      SDL_GL_SwapWindow(gWindow);
      ticSinceFrame = 0;
      inputSinceFrame = 0;
      now = SDL_GetTicks();
    }
    unsigned int sleep = loopClockSleep(now, nextTick);
    if (moving) {
      unsigned int untilFrame = loopClockFrameWait(&frames, now);
      if (untilFrame < sleep) sleep = untilFrame;
    }
    // Wakes early for input, so a key or a pointer move is answered without waiting out the sleep.
    if (sleep > 0) SDL_WaitEventTimeout(nullptr, (int)sleep);
  }
  SDL_StopTextInput();
}

void tic(void) {
  if (debugMode == 1) {
    printf("\nTic\n");
  }
  mouseEditDragTic();  // a held brush dabs before the tic moves the unit, as a press does
  // While the pause menu is open nothing moves and the play clock stands: the walk cycle and the walker's
  // speed go on where they stopped.
  if (gameState != 2) {
    trelStructSettle(teras);  // the footprints the move meets stand on today's ground
    constructMoveVect(gMem);
    ticMarker("[moveVec]");
    gravMoveStart(gMem, teras);
    ticMarker("[grav]");
    worldKeepStep();  // streaming when the unit changed chunk
    sceneCamFollow(myCam, gMem);
    framePlayMs += (unsigned int)mpt;
  }
  worldKeepTic(SDL_GetTicks());  // the held chunks' save retries and the autosave, paused or not
}

void myClosing(void) { modulesReset(); }

void closing(void) {
  if (glResourcesMade) renderSceneRelease();
  closingGL();
  free(projMatrix);
  projMatrix = nullptr;
  if (gContext != nullptr) {
    SDL_GL_DeleteContext(gContext);
    gContext = nullptr;
  }
  if (gWindow != nullptr) {
    SDL_DestroyWindow(gWindow);
    gWindow = nullptr;
  }
  SDL_Quit();
  myClosing();
}

#ifndef VIZ_NO_MAIN
int main(int argc, char *args[]) {
  cmdOptions options;
  int action = cmdRun;
  int status = cmdStart(argc, args, &options, &action);
  if (status >= 0) return status;
  if (action == cmdExport) return cmdExportWorld(&options);
  if (fullScreen == 1) {
    screenDims[0] = fullDims[0];
    screenDims[1] = fullDims[1];
  } else {
    screenDims[0] = regDims[0];
    screenDims[1] = regDims[1];
  }
  if (init() == 1) {
    running = 1;
    gLoop();
  } else {
    printf("Failed to initialize!\n");
  }
  closing();
  return (glFeaturesMissing || startFailed) ? 1 : 0;
}
#endif
