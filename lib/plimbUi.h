// plimbUi: the panels drawn over the scene (help, pause menu, hot bars, hot square) and the left-click dispatch.
#ifndef PLIMB_UI_H
#define PLIMB_UI_H

#include <GL/glew.h>

#include "trel/trelArrayList.h"
#include "trelInv.h"

enum minimizedIds { minHealth, minCreate, minInv, minItemS, minGlobS, minCheatS, minHelp, numMinimized };

struct healthUi {
  int *maxHealth;
  int *curHealth;
  int *maxMana;
  int *curMana;
  int XYWH[4];  // no pass draws it
};

struct hotScrollUi {
  int XYWH[4];
  int id;           // 0 item bar, 1 texture-brush bar, 2 terrain-brush bar
  int index;        // the current entry
  ArrayList *data;  // the entries
};

struct helpUi {
  int XYWH[4];
};

struct userUis {
  int minimized[numMinimized];  // -1 hidden, any other value shown
  healthUi health;
  createItemUi createItem;
  inventoryUi inventory;
  hotScrollUi itemScroll;
  hotScrollUi globScroll;
  hotScrollUi cheatScroll;
  helpUi help;
};

struct textureBrush {
  char name[64];
  int texCoords[2];  // [0]: the terrain tile index a paint stroke writes
};

struct trelCheat {
  char name[64];
  int id;  // the tool a right click on the terrain runs
};

// Panel state: filled once by initUI at start-up; lives for the whole run. Only the form and the inventory
// move (dragged); the minimized flags change by keys and the form's close mark; the indexes by the hot-bar keys.
extern userUis myUis;
extern int maxHealth, curHealth, maxMana, curMana;

// Click state: mouseClickEle is reset to 0 by every left press (clickUi) and set by the panel that takes it:
// 0 none (a drag turns the camera), 1 the item-creation form, 2 the inventory. mouseClickSub is 1 while the
// form's name field is edited; mouseClickCursor is the text cursor in it.
extern int mouseClickEle;
extern int mouseClickSub;
extern int mouseClickCursor;

// Constant tables: the help lines, the texture brushes and the terrain tools.
enum { numHelpStrings = 14, numTextures = 5, numCheats = 6 };
extern const char *helpStrings[numHelpStrings];
extern textureBrush myTextures[numTextures];
extern trelCheat myCheats[numCheats];
// The bars' entry lists (ints indexing myTextures and myCheats): made by initUI, never freed.
extern ArrayList *myGlobList;
extern ArrayList *myCheatList;

// GL-free logic (plimbUiLogic.cpp).
void initUI(void);

// The pause menu's answer to a press at window pixel (x, y) on a W x H window: inside is 0 when the press
// is outside the menu (nothing else is set). buttonIndex is the row, pressed 1 when the press is below the
// gap above that row, quit 1 when it lies in the Quit button's region.
struct pauseHit {
  int inside;
  int buttonIndex;
  int pressed;
  int quit;
};
pauseHit pauseMenuHit(int x, int y, int W, int H);

// Steps 3 to 5 of a left press (the form, then the inventory); gw is the 16-pixel font's cell width.
// Returns 1 when a panel took the press.
int uiPanelClick(int x, int y, int gw);
// What the dispatch does with a form result / an inventory result (XY relative to the panel).
void uiFormResult(int result, const int XY[2], int gw);
void uiInvResult(int result);
// Left-button drag by (xrel, yrel) and release: move and snap the panel the press belongs to.
// Returns 1 when a panel took the motion (else the camera turns).
int uiDrag(int xrel, int yrel);
void uiDrop(void);

// Hot bars: the neighbour rows' entries (-1 for none), a wheel step (y < 0 forward), and an entry's label.
int hotScrollNext(int i, int n);
int hotScrollPrev(int i, int n);
void hotScrollStep(hotScrollUi *bar, int wheelY);
const char *hotScrollLabel(const hotScrollUi *bar, int entry);
const char *hotScrollEntryLabel(const hotScrollUi *bar, const textureBrush *brushes, const trelCheat *cheats,
                                int entry);
// The item bar's current entry when it is a structure item (the preview is then drawn), else null.
trelItem *hotScrollStructure(const hotScrollUi *bar);

// The quit prompt ("Unsaved changes in N chunks") and the start-up recovery panel: at most one is up and
// takes every key and left press (plimbUiQuitLogic.cpp, GL-free; drawn by plimbUiQuit.cpp). uiPrompt is
// owned there for the whole run.
enum uiPromptKind { uiPromptNone, uiPromptQuit, uiPromptRecover };
extern int uiPrompt;
struct uiPromptLayout {
  int panel[4];
  int title[2];
  int buttons[3][4];  // top to bottom: the Enter, N and Escape actions
};
void uiPromptLayoutFor(int W, int H, int contentW, uiPromptLayout *out);
int uiPromptContentWidth(int gw);
void uiPromptTitle(char *out, int outSize);
const char *uiPromptLabel(int button);
const char *uiPromptKeyHint(int button);
void uiQuitRequest(void);  // quit event, pause Quit: stops at once with nothing unsaved, else the prompt
int uiPromptUp(void);
int uiPromptKey(int key);                // 1 when a prompt is up (the key was its)
int uiPromptClick(int x, int y, int gw); // likewise for a left press
void uiPromptAct(int button);
void uiRecoverStartUp(void);  // the recovery panel when world-recovery/ offers edits
void uiPromptShutdown(void);
void renderRecoverUi(void);   // the changed-chunk count and the prompt, over every other panel

// GL side (plimbUi.cpp, plimbUiHot.cpp).
void renderUI2(void);
void drawHelp(helpUi *help, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex,
              const float glyphDivAtlas[2], const int *atlasInfo);
void renderPause(void);
void clickUi(int x, int y);
void switchFullScreen(void);
void drawHotScroll(hotScrollUi *scrollEle, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer,
                   GLuint atlasTex, const float glyphDivAtlas[2], const int *atlasInfo, int selected);
void drawHotScroll1(hotScrollUi *scrollEle, const textureBrush *brushArray, const int SCREEN_DIMS[2],
                    GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex, const float glyphDivAtlas[2],
                    const int *atlasInfo, int selected);
void drawHotScroll2(hotScrollUi *scrollEle, const trelCheat *cheatArray, const int SCREEN_DIMS[2],
                    GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex, const float glyphDivAtlas[2],
                    const int *atlasInfo, int selected);
void renderHotSquare(void);

#endif
