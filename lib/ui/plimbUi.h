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

// Settings of the panels, owned by this module: gameState (1 playing, 2 paused: the pause menu is up; Escape
// toggles it), actionBarSelected (the hot bar the digit keys act on: 0 items, 1 texture brushes, 2 terrain
// brushes; 2 at start) and the pause menu's own place as shares of the window (fixed).
extern int gameState;
extern int actionBarSelected;
extern float pausePercent[4];

// What the panels ask of the program shell, which fills these at start-up: the shell's own work (the world's
// files, the unit, the loop, the window) never runs in the panels' code. A call left null does nothing
// (stopping then reads 0). Owned here; tests fill their own.
// The world's commands (worldCommand): one function of the shell for the keys, the pause menu and the prompts.
// uiWorldSave: everything to the world folder, 1 when all of it was written; uiWorldReload: it all back from
// there (uiWorldReloadTraced: with V's trace lines); uiWorldPlaceUnit: the unit placed after its ground was
// replaced (Restore).
enum uiWorldAction { uiWorldSave, uiWorldReload, uiWorldReloadTraced, uiWorldPlaceUnit };
struct uiShellCalls {
  int (*worldCommand)(int action);     // a uiWorldAction; its result as above
  void (*stop)(void);                  // the main loop ends after this pass
  int (*stopping)(void);               // 1 once stop was asked for
  void (*toggleFullScreen)(void);      // the pause menu's FullScreen
  void (*drawStructurePreview)(void);  // the structure at the pointer, drawn under the item bar
  // The item form's picture of models[model] in the window rectangle rect (x, y, w, h, top-left origin);
  // while it is null the form shows an empty frame.
  void (*drawItemModel)(int model, const int rect[4]);
  int (*pointerAt)(int *x, int *y);    // the pointer's window pixel; 0 when the window does not have it
};
extern uiShellCalls uiShell;
// uiShell.worldCommand(action), or 0 when the shell handed none over.
int uiWorldCommand(int action);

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
// The form's and the inventory's home rectangles: their own places (set by initUI), or where they were last
// dropped (uiDrop); every
// layout fits them to the window again, so a panel goes back to its place when the window grows.
extern int uiFormHome[4];
extern int uiInvHome[4];

// Constant tables: the help lines, the texture brushes and the terrain tools.
enum { numHelpStrings = 15, numTextures = 5, numCheats = 9 };
extern const char *helpStrings[numHelpStrings];
// The help panel's lines after those: the keys a player needs that the lines above leave out.
enum { numHelpKeyLines = 6, numHelpLines = numHelpStrings + numHelpKeyLines };
extern const char *helpKeyLines[numHelpKeyLines];
// Line i of the help panel (0 .. numHelpLines - 1): helpStrings, then helpKeyLines.
const char *helpLine(int i);
// The help panel's rows as uiLayout sets them: rows 22 apart, closer (15 at least) where the window is too
// low; where even 15 apart not every line fits, the lines go on pages of uiHelpRows, the title says which
// ("Help Screen 1/2 (Z: more)"), and Z or a click on the panel turns to the next page (Z on the last closes).
extern int uiHelpStep;
extern int uiHelpRows;   // lines on one page
extern int uiHelpPages;  // 1 when every line fits
extern int uiHelpPage;   // the page shown, from 0; owned by the panel logic
// The help panel's title for the page shown, into out.
void helpTitle(char *out, int outSize);
// The row step, lines per page and pages for a help panel of that many lines on a window H high.
void helpPagesFor(int H, int lines, int *step, int *rows, int *pages);
// The lines on the page shown, and the help panel's rectangle for them (as high as they need).
int uiHelpPageLines(void);
void uiHelpFit(void);
// Z: shows the help panel at its first page, turns to the next page, or hides it after the last.
void uiHelpKey(void);
extern textureBrush myTextures[numTextures];
extern trelCheat myCheats[numCheats];
// The bars' entry lists (ints indexing myTextures and myCheats): made by initUI, never freed.
extern ArrayList *myGlobList;
extern ArrayList *myCheatList;

// GL-free logic (plimbUiLogic.cpp).
void initUI(void);
// The module's reset: no prompt, the bag and the bars' lists freed, every panel, click and setting back to its
// start value, no shell calls (the shell fills them again). Then initInv and initUI build the panels anew.
void uiReset(void);

// Layout rule for any panel (plimbUiLayout.cpp): want (X, Y, W, H) is kept when it lies inside area
// (X, Y, W, H); otherwise it moves the least distance that brings it inside; a side longer than the area's
// is cut to it and aligned to the area's top or left edge. out may be want.
void plimbFitRect(const int want[4], const int area[4], int out[4]);
// The same inside the whole window (0, 0, screenDims).
void plimbFitScreen(const int want[4], int out[4]);
// The hit test of every panel, bar and button: 1 when window pixel (x, y) is one of the pixels rectangle
// (X, Y, W, H) fills, x from X to X + W - 1 and y from Y to Y + H - 1 (plimbUiLogic.cpp).
int plimbRectHas(const int r[4], int x, int y);

// Cell sizes (width, height) of the 16- and 32-pixel fonts that the layout and the clicks measure with:
// set once from the built atlases by uiUseFonts before initUI; the defaults are Ubuntu Mono's.
extern int uiGlyph16[2];
extern int uiGlyph32[2];

// Places every panel for the window screenDims (plimbUiLayout.cpp): at start-up and after each resize.
// Along the top, right of the hot square, a band of two rows holds the lines of text: the status lines
// (uiStatusTake) on the first, the newest notice on the second; no panel starts in it. The help panel, the
// form and the inventory keep their own (or dropped) places where they fit, below the band; the hot bars
// keep theirs when all three fit, else they make one row along the bottom edge right of the help panel,
// scaled to fit; right above the bars a row is kept for a status line of theirs (uiBarStatus); the form and
// the inventory stay between the band and that row, cut shorter where the window is low.
void uiLayout(void);
// The text band's two rows (first: status lines, second: the newest notice) and the row above the hot bars,
// each (X, Y, W, H), set by every layout. uiBandBottom is where panels may start.
extern int uiStatusRow[4];
extern int uiNoticeRow[4];
extern int uiBarStatus[4];
extern int uiBandBottom;
// Status lines share the first row of the band, right to left in the order taken: uiStatusBegin at the start
// of each panel pass, then uiStatusTake(w, out) gives the next place for a line w pixels wide (a row lower,
// under the band, when the row is full).
void uiStatusBegin(void);
void uiStatusTake(int w, int out[4]);
// The right end of what the status lines leave free of the first row (its left end when none is left).
int uiStatusFreeRight(void);
// Which notice lines the band shows, given the lines shown (oldest first, as logNoticeShown gives them):
// faults before infos, newest first; the first goes in the notice row, the second in the status row's free
// part. Writes at most 2 indexes into rows and returns their count.
int uiNoticeRows(const int *kinds, int n, int rows[2]);
// The rectangle a hot bar's drawing covers (its frames included), from its XYWH.
void hotBarExtent(const hotScrollUi *bar, int gh, int out[4]);
// The three hot bars' rectangles as uiLayout places them on a W x H window whose help panel ends at x
// helpRight.
void hotBarsPlace(int W, int H, int helpRight, int gh, int rects[3][4]);

// The pause menu as drawn and clicked: the title "Paused" and one button per label, top to bottom, 10 pixels
// apart; as wide as its longest text needs and as high as its buttons, centred where the panel's own place
// (pausePercent of the window) has its middle, and kept inside the window. A button acts when the left
// button is released over the button it was pressed on.
enum pauseActions { pauseResume, pauseSave, pauseLoad, pauseFullScreen, pauseExport, pauseQuit, pauseButtons };
extern const char *pauseLabels[pauseButtons];
extern const char *pauseTitle;
struct pauseLayoutRects {
  int panel[4];
  int title[4];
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
// The button a left press went down on (-1 for none), drawn pressed until the release; owned by the panel
// logic, cleared by every release and when the menu closes.
extern int pausePressed;
// A left release at (x, y): the button to act on (the one pressed, when the release is over it), else -1.
int pauseRelease(int x, int y);

// The order the help panel, the form and the inventory are drawn in, bottom first: the one opened or
// pressed last comes on top (uiRaise) and takes the presses where they overlap. Owned by the panel logic.
enum { uiStackSize = 3 };
extern int uiStack[uiStackSize];
void uiRaise(int id);
// Shows or hides the form (minCreate) or the inventory (minInv); a panel shown comes on top.
void uiTogglePanel(int id);

// What lies topmost under window pixel (x, y), in the drawing order turned around: the pause menu (while
// paused), the stacked panels (top first), the hot bars, the hot square; uiHitNone for the scene.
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
// What the item bar shows while the bag is empty, and that text cut into at most 3 lines of at most
// maxChars characters at its spaces (a word longer than a line is cut); returns the number of lines.
extern const char *itemBarHint;
int hotBarHintLines(int maxChars, char lines[3][64]);

// The brush the selected hot bar names (plimbUiBrush.cpp): its kind, with id the painted texture index or the
// terrain tool's id (-1 for none) and name its label. Sculpting brushes take the radius and the strength,
// texture brushes and Combine the radius only, the two information brushes neither.
enum uiBrushKinds { uiBrushNone, uiBrushTexture, uiBrushSculpt, uiBrushSelect, uiBrushInfo };
int uiChosenBrush(int *id, const char **name);
// The brush line ("Raise  r 7  s 1.0", "Snow  r 7"): 1 and the text while a brush with a radius is chosen.
int uiBrushLineText(char *out, int size);

// The prompts, at most one up, taking every key and left press (plimbUiQuitLogic.cpp, GL-free; drawn by
// plimbUiQuit.cpp): the quit prompt ("Unsaved changes in N chunks"), the reload prompt ("Reload and lose N
// unsaved chunks?") and the start-up recovery panel. uiPrompt is owned there for the whole run.
enum uiPromptKind { uiPromptNone, uiPromptQuit, uiPromptRecover, uiPromptReload };
extern int uiPrompt;
struct uiPromptLayout {
  int panel[4];
  int title[2];
  int buttons[3][4];  // top to bottom: the Enter, N and Escape actions (the reload prompt: Enter, Escape)
};
int uiPromptButtons(void);  // buttons of the prompt up: 2 or 3
void uiPromptLayoutFor(int W, int H, int contentW, uiPromptLayout *out);
int uiPromptContentWidth(int gw);
void uiPromptTitle(char *out, int outSize);
const char *uiPromptLabel(int button);
const char *uiPromptKeyHint(int button);
void uiQuitRequest(void);  // quit event, pause Quit: stops at once with nothing unsaved, else the prompt
// V (traced 1: its trace lines) and the pause menu's Load: reloads at once with nothing unsaved, else asks.
void uiReloadRequest(int traced);
int uiPromptUp(void);
int uiPromptKey(int key);                // 1 when a prompt is up (the key was its)
int uiPromptClick(int x, int y, int gw); // likewise for a left press
void uiPromptAct(int button);
void uiRecoverStartUp(void);  // the recovery panel when world-recovery/ offers edits
void uiPromptReset(void);     // no prompt up, no reload asked for; the offer's chunks released (uiReset)

// What the world folder lacks, as the player reads it: "N chunks, M structures, K items", only the non-zero
// parts, the first number followed by firstWord ("unsaved " in the reload prompt); "" when nothing.
int uiUnsavedTotal(void);
void uiUnsavedText(char *out, int outSize, const char *firstWord);
void renderRecoverUi(void);   // the prompt, over every other panel
void renderUnsavedStatus(void);  // the unsaved-changes count, a status line
// A status line of the hot bars' own (the brush's size, say) in the row kept above them, at its right end.
void uiDrawBarStatus(const char *text);
void renderNotices(void);     // the player's notice lines (logNotice), in the text band
int uiNoticesFading(void);    // 1 while a notice line fades out: the frames between tics differ

// GL side (plimbUi.cpp, plimbUiHot.cpp).
// The GL names the panels draw with: the shared vertex and UV buffers and the terrain tile atlas (the hot square
// shows a cell of it). Made by the shell's GL start-up and handed over once by uiUseGL; 0 until then.
extern GLuint uiVertexBuffer, uiUvBuffer, uiAtlasTex;
void uiUseGL(GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex);
void renderUI2(void);
void drawHelp(helpUi *help, const int SCREEN_DIMS[2], GLuint vertexBuffer, GLuint uvBuffer, GLuint atlasTex,
              const float glyphDivAtlas[2], const int *atlasInfo);
void renderPause(void);
void clickUi(int x, int y);
// A left release at (x, y): the pause button pressed acts when the release is over it.
void clickUiRelease(int x, int y);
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
// The brush line (uiBrushLineText), a status line of the hot bars' own (uiDrawBarStatus).
void renderBrushLine(void);

#endif
