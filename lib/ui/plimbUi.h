// plimbUi: the panels drawn over the scene (help, pause menu, hot bars, hot square), their layout and clicks.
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

// Click state: mouseClickEle and mouseClickSub are reset to 0 by every left press (clickUi) and set by the
// panel that takes it: 0 none (a drag turns the camera), 1 the item-creation form, 2 the inventory.
// mouseClickSub is 1 while the form's name field is edited (Escape, Enter and Tab clear it too);
// mouseClickCursor is the text cursor in it.
extern int mouseClickEle;
extern int mouseClickSub;
extern int mouseClickCursor;
// The form's and the inventory's rectangles as stated (set by initUI) or as last dropped (uiDrop); every
// layout fits them to the window again, so a panel goes back to its place when the window grows.
extern int uiFormHome[4];
extern int uiInvHome[4];

// Constant tables: the help lines, the texture brushes and the terrain tools.
enum { numHelpStrings = 15, numTextures = 5, numCheats = 6 };
extern const char *helpStrings[numHelpStrings];
// The help panel's lines after those: the keys a player needs that the lines above leave out.
enum { numHelpKeyLines = 5, numHelpLines = numHelpStrings + numHelpKeyLines };
extern const char *helpKeyLines[numHelpKeyLines];
// Line i of the help panel (0 .. numHelpLines - 1): helpStrings, then helpKeyLines.
const char *helpLine(int i);
// The help panel's row step for a panel of height h: 22, less (not under 16) where the window is too low.
int helpRowStep(int h);
extern textureBrush myTextures[numTextures];
extern trelCheat myCheats[numCheats];
// The bars' entry lists (ints indexing myTextures and myCheats): made by initUI, never freed.
extern ArrayList *myGlobList;
extern ArrayList *myCheatList;

// GL-free logic (plimbUiLogic.cpp).
void initUI(void);

// Layout rule for any panel (plimbUiLayout.cpp): want (X, Y, W, H) is kept when it lies inside area
// (X, Y, W, H); otherwise it moves the least distance that brings it inside; a side longer than the area's
// is cut to it and aligned to the area's top or left edge. out may be want.
void plimbFitRect(const int want[4], const int area[4], int out[4]);
// The same inside the whole window (0, 0, screenDims).
void plimbFitScreen(const int want[4], int out[4]);

// Cell sizes (width, height) of the 16- and 32-pixel fonts that the layout and the clicks measure with:
// set once from the built atlases by uiUseFonts before initUI; the defaults are Ubuntu Mono's.
extern int uiGlyph16[2];
extern int uiGlyph32[2];

// Places every panel for the window screenDims (plimbUiLayout.cpp): at start-up and after each resize.
// The help panel, the form and the inventory keep their stated (or dropped) rectangles where they fit;
// the hot bars keep theirs when all three fit, else they make one row along the bottom edge right of the
// help panel, scaled to fit; the form and the inventory stay above the hot bars.
void uiLayout(void);
// Where uiLayout puts the status line "Saving Unloaded Chunks" (set by every layout): stated (W - 200, 10),
// higher when the form or the inventory starts right below it (its backing would cover their top strips).
extern int uiStatusXY[2];
// The rectangle a hot bar's drawing covers (its frames included), from its XYWH.
void hotBarExtent(const hotScrollUi *bar, int gh, int out[4]);
// The three hot bars' rectangles as uiLayout places them on a W x H window whose help panel ends at x
// helpRight.
void hotBarsPlace(int W, int H, int helpRight, int gh, int rects[3][4]);

// The pause menu as drawn and clicked: the panel and its buttons (Save, Load, FullScreen, Export, Quit).
// Stated: panel (0.4 W, 0.2 H, 0.2 W, 0.4 H), the buttons from its top and the last (Quit) from its bottom; wider
// when a label would not fit its button, taller when the buttons would touch, and kept inside the window.
enum { pauseButtons = 5 };  // the labels' table (pauseLabels) decides what each press does
extern const char *pauseLabels[pauseButtons];
struct pauseLayoutRects {
  int panel[4];
  int button[pauseButtons][4];
};
void pauseLayout(int W, int H, int gw, pauseLayoutRects *out);
// The pause menu's answer to a press at window pixel (x, y): inside is 0 when the press is outside the
// menu; button is the button whose drawn rectangle holds the press, -1 for none.
struct pauseHit {
  int inside;
  int button;
};
pauseHit pauseMenuHit(int x, int y, const pauseLayoutRects *menu);

// What lies topmost under window pixel (x, y), in the drawing order turned around: the pause menu (while
// paused), the help panel, the hot bars, the inventory, the form, the hot square; uiHitNone for the scene.
enum uiHitIds { uiHitNone = -1, uiHitPause = numMinimized, uiHitHotSquare };
int uiPanelAt(int x, int y);

// A left press at (x, y) below the pause menu: the focus leaves the name field, and the topmost panel
// takes the press (close marks close, the form and inventory act on it). gw is the 16-pixel font's cell
// width. Returns what was hit (uiPanelAt); the pause menu's buttons are the caller's.
int uiPanelClick(int x, int y, int gw);
// What the dispatch does with a form result / an inventory result (XY relative to the panel).
void uiFormResult(int result, const int XY[2], int gw);
void uiInvResult(int result);
// Left-button drag by (xrel, yrel) and release: move and snap the panel the press belongs to; a moved
// panel stays inside the window. Returns 1 when a panel took the motion (else the camera turns).
int uiDrag(int xrel, int yrel);
void uiDrop(void);
// A wheel step (y > 0 away from the user) with the pointer at (x, y): 1 when a panel took it (the
// inventory scrolls its list), else 0 and the camera zooms.
int uiWheel(int x, int y, int wheelY);

// Name field: 1 while it has the focus (keys then edit it).
int uiNameFocused(void);
// The focus leaves the field (Escape, Enter, Tab, or a press elsewhere).
void uiNameLeave(void);
// Typed text (SDL's text input, UTF-8) goes into the focused field at its cursor: printable ASCII only.
void uiNameText(const char *text);
// Keeps the field's shown part around the cursor; called after every change of text or cursor.
void uiNameFollow(void);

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
void renderNotices(void);     // the player's notice lines (logNotice), above the hot bars

// GL side (plimbUi.cpp, plimbUiHot.cpp).
void renderUI2(void);
void drawHelp(helpUi *help, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex,
              const float glyphDivAtlas[2], const int *atlasInfo);
void renderPause(void);
void clickUi(int x, int y);
void switchFullScreen(void);
// The window is now w x h: the viewport, screenDims (panels, clicks, the projection) and the layout follow.
void uiWindowSized(int w, int h);
// Takes the built fonts' cell sizes into uiGlyph16 and uiGlyph32.
void uiUseFonts(void);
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
