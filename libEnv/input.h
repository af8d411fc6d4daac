// input: keyboard and mouse commands: held-key flags, one-shot commands, name-field editing, wheel and drags.
#ifndef VIZ_INPUT_H
#define VIZ_INPUT_H

#include <SDL2/SDL.h>

// Held keys: 1 while the key is down. Set by keyPress, cleared by keyRelease, read every tic by
// constructMoveVect. All 0 at start; never reset otherwise.
extern int wP, sP, aP, dP, qP, eP;
extern int shiftP;   // the left Shift key only
extern int ctrlP;    // either Ctrl key: with it, Z undoes and Y redoes
extern int spaceP;

// Mouse: mouseDownLeft is 1 from a left press to its release (set and cleared by the dispatch).
// hotBarChange is set to 1 by the loop at the start of every tic; a shifted wheel step clears it, so only
// one such step counts per tic.
extern int mouseDownLeft;
extern int hotBarChange;
// startTime (the play clock of the last Space press, restarting the walk cycle) belongs to the bones, trel.h.

// The module's reset: every held key and mouse flag 0, the wireframe and gap toggles off.
void inputReset(void);

// The name field is 64 bytes: at most 63 characters plus the terminating zero.
enum { oneLineFieldSize = 64 };

// One key-down / key-up event (SDL key codes; letters arrive lower case). Auto-repeats act as presses.
void keyPress(int key);
void keyRelease(int key);
// Release of the right button (right = 1): places a structure when a structure item is chosen, at the
// pointer (mouseReleaseAt: at the release's own position (x, y)), unless a panel lies there.
void mouseRelease(int right);
void mouseReleaseAt(int right, int x, int y);
// One key of single-line editing of str (a 64-byte field) at *cursor; the text never outgrows the field.
void oneLineKey(int key, char *str, int *cursor, int shiftP);
// Moves data[start] .. data[end - 1] by shift (+1 or -1) positions.
void dataShift(char *data, int start, int end, int shift);

// Commands also used on their own.
void selectHotEntry(int k);      // entry k of the selected hot bar (digit keys)
void hotBarWheel(int wheelY);    // one wheel event: a shifted hot-bar step (once per tic) or a camera zoom
void leftDrag(int xrel, int yrel);  // pointer motion with the left button held: panel move or camera orbit
// C, V and R are the world's commands (worldKeep.h): save, reload (asking first), the unit to the spawn.
// Fills the panels' calls into the shell (uiShell, plimbUi.h) that need no GL: ending the loop and the pointer's
// place in the window (the world's commands are worldKeepInstall's). Start-up calls it; so do the tests that play
// through the panels.
void inputConnectPanels(void);

// One pending SDL event (inputDispatch.cpp): presses, releases and the wheel act at their own position.
void dispatchInputEvent(const SDL_Event *event);

#endif
