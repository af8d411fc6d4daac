// commandLine: the program's options, its usage text, and what they set before start-up reads anything.
#ifndef VIZ_COMMAND_LINE_H
#define VIZ_COMMAND_LINE_H

// Stateless apart from what cmdApply sets in other modules (the world folder, the resource folder, the
// window settings) and standard output (closed to the trace by --quiet). GL-free: nothing here opens a window.

// What the command line asked for. Texts point into argv.
struct cmdOptions {
  const char *worldDir;   // --world DIR; null: world/ in the working folder
  int windowW, windowH;   // --window WxH; 0: the built-in 600 x 400
  int fullScreen;         // --fullscreen
  int quiet;              // --quiet
  const char *exportObj;  // --export-obj OUT.obj; null: play
};

enum cmdAction { cmdRun = 0, cmdExport, cmdHelp, cmdVersion, cmdBad };
// Exit statuses: done, a fault (named on standard error), a bad command line (usage on standard error).
enum cmdStatus { cmdStatusDone = 0, cmdStatusFault = 1, cmdStatusUsage = 2 };
// The window: at least 600 x 400 (the panels' layout needs it), at most 16384 on a side.
enum { cmdWindowMinW = 600, cmdWindowMinH = 400, cmdWindowMax = 16384 };

// Options as "--name VALUE" or "--name=VALUE", read in order; a later one overrides an earlier one; the
// first --help, --version or mistake decides. cmdBad: why holds the one line naming the mistake.
int cmdParse(int argc, const char *const *argv, cmdOptions *opt, char *why, int whySize);
const char *cmdUsage(void);
const char *cmdVersionText(void);

// Sets up the run: --quiet closes standard output to the trace; the world folder is made when missing
// (for a run, not an export), made absolute and handed to terSetWorldDir; the resource folder is chosen
// (res/ here, else the installed one beside exePath) and said; the window size and full screen go to the
// settings. Returns -1 to go on, else the exit status, with the fault said on standard error.
int cmdApply(const cmdOptions *opt, int action, const char *exePath);

// The whole of it for main: parse, answer --help, --version and mistakes, apply. -1: go on with opt.
int cmdStart(int argc, const char *const *argv, cmdOptions *opt, int *action);
// --export-obj: every chunk file of the world folder to opt->exportObj; returns the exit status.
int cmdExportWorld(const cmdOptions *opt);

#endif
