// commandLine: options, usage, the world and resource folders chosen before start-up, the OBJ export run.
#include "commandLine.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "settings.h"
#include "terExport.h"
#include "trel/trelRes.h"
#include "trelTerrain.h"

#ifndef VIZ_VERSION
// Turns argv into a cmdOptions and an action, then applies them to the program's settings.
// cmdStart runs the chain: cmdParse looks each argument up in optionTable and stores values
// through takeValue, then cmdApply redirects output, sets the window and picks the world and
// resource folders. The setup steps return -1 to go on and 0 or more as an exit status, so
// cmdApply stops at the first result that is not negative. cmdExportWorld uses the folders that
// cmdApply has set, so it must run after it.
#define VIZ_VERSION "unknown"
#endif

static const char usageText[] =
    "Usage: vizezuz [--world DIR] [--window WxH] [--fullscreen] [--quiet] [--help] [--version]\n"
    "       vizezuz --export-obj OUT.obj [--world DIR] [--quiet]\n"
    "  --world DIR           keep the world (chunks, structures, items) in the folder DIR, made when\n"
    "                        missing; autosaves go to DIR-recovery/ beside it (default: world/ here)\n"
    "  --window WxH          open the window W x H pixels large, at least 600x400 (default 600x400)\n"
    "  --fullscreen          start in full screen\n"
    "  --quiet               leave the running trace out of standard output (faults still go to\n"
    "                        standard error)\n"
    "  --export-obj OUT.obj  write every chunk file of the world as one OBJ mesh, with OUT.mtl and the\n"
    "                        terrain atlas OUT.png beside it, and exit without opening a window\n"
    "  --help                print this and exit\n"
    "  --version             print the version and exit\n"
    "Exit status: 0 done, 1 a fault (said on standard error), 2 a bad command line.\n";

const char *cmdUsage(void) { return usageText; }
const char *cmdVersionText(void) { return "vizezuz " VIZ_VERSION; }

enum cmdOptionId { optWorld, optWindow, optFullScreen, optQuiet, optExport, optHelp, optVersion };

// One accepted spelling. Two rows may share an id, as --help and -h do; valueName both marks an
// option that needs a value and names that value in the error text.
struct cmdOptionRow {
  const char *name;
  int id;
  const char *valueName;  // null: a switch
};

static const cmdOptionRow optionTable[] = {
    {"--world", optWorld, "DIR"},          {"--window", optWindow, "WxH"},
    {"--fullscreen", optFullScreen, nullptr}, {"--quiet", optQuiet, nullptr},
    {"--export-obj", optExport, "OUT.obj"},  {"--help", optHelp, nullptr},
    {"-h", optHelp, nullptr},              {"--version", optVersion, nullptr},
};

// Declared apart from its definition because GCC takes the format attribute only on a declaration;
// with it the compiler checks the arguments against the format.
static int bad(char *why, int whySize, const char *format, ...) __attribute__((format(printf, 3, 4)));
// Writes the message into why, cut to whySize, and returns cmdBad so that a caller can report and
// leave in one statement.
static int bad(char *why, int whySize, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(why, (size_t)whySize, format, args);
  va_end(args);
  return cmdBad;
}

// A side of the window: decimal digits only, within the bounds; -1 otherwise.
static int readSide(const char *s, int len, int least) {
  // Five digits are enough for 16384 and keep v at 99999 or less, so the sum below cannot
  // overflow.
  if (len <= 0 || len > 5) return -1;
  int v = 0;
  for (int i = 0; i < len; i++) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v >= least && v <= cmdWindowMax ? v : -1;
}

// Splits at the first x or X: "800x600" gives 800 and 600. A second x, as in "800x600x2", lands in
// the height text and fails there as a non-digit. Returns 0 on failure, when w and h may already
// hold -1.
static int readWindow(const char *value, int *w, int *h) {
  const char *x = strpbrk(value, "xX");
  if (x == nullptr) return 0;
  *w = readSide(value, (int)(x - value), cmdWindowMinW);
  *h = readSide(x + 1, (int)strlen(x + 1), cmdWindowMinH);
  return *w > 0 && *h > 0;
}

// Stores one option's value; cmdRun when it is good.
static int takeValue(const cmdOptionRow *row, const char *value, cmdOptions *opt, char *why, int whySize) {
  if (row->id == optWindow) {
    // Parsed into locals so that a rejected size leaves opt's earlier window values alone.
    int w = 0;
    int h = 0;
    if (!readWindow(value, &w, &h)) {
      return bad(why, whySize, "bad value '%s' for --window: give WIDTHxHEIGHT, at least 600x400 and at most "
                 "16384x16384", value);
    }
    opt->windowW = w;
    opt->windowH = h;
  } else if (value[0] == '\0') {
    // Reached by "--world=" as well as by an empty argument after the name.
    return bad(why, whySize, "%s needs a %s, not an empty text", row->name,
               row->id == optWorld ? "folder" : "file name");
  } else if (row->id == optWorld) {
    opt->worldDir = value;
  } else {
    opt->exportObj = value;
  }
  return cmdRun;
}

// Compares the length first, so a shortened name such as "--win" does not match. arg need not end
// at nameLen: for "--world=DIR" the length is 7 and the rest is ignored.
static const cmdOptionRow *findOption(const char *arg, size_t nameLen) {
  for (const cmdOptionRow &row : optionTable) {
    if (strlen(row.name) == nameLen && strncmp(row.name, arg, nameLen) == 0) return &row;
  }
  return nullptr;
}

// One pass from argv[1], argv[0] being the program. It returns at the first help, version or
// mistake, so "--help --bogus" still gives help, and opt then holds only what was read before that
// point.
int cmdParse(int argc, const char *const *argv, cmdOptions *opt, char *why, int whySize) {
  *opt = cmdOptions{nullptr, 0, 0, 0, 0, nullptr};
  if (whySize > 0) why[0] = '\0';
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    // A lone "-" is refused here together with plain words, since no option takes it as a name.
    if (arg[0] != '-' || arg[1] == '\0') return bad(why, whySize, "unexpected argument '%s'", arg);
    // Only names with two dashes are split at "=", so "-h=1" is looked up whole and is unknown.
    const char *eq = strncmp(arg, "--", 2) == 0 ? strchr(arg, '=') : nullptr;
    size_t nameLen = eq != nullptr ? (size_t)(eq - arg) : strlen(arg);
    const cmdOptionRow *row = findOption(arg, nameLen);
    if (row == nullptr) return bad(why, whySize, "unknown option '%.*s'", (int)nameLen, arg);
    if (row->valueName == nullptr) {
      if (eq != nullptr) return bad(why, whySize, "%s takes no value (given '%s')", row->name, eq + 1);
      if (row->id == optHelp) return cmdHelp;
      if (row->id == optVersion) return cmdVersion;
      if (row->id == optFullScreen) opt->fullScreen = 1;
      if (row->id == optQuiet) opt->quiet = 1;
      continue;
    }
    // Points just past the "=", so "--world=" gives an empty text rather than null and does not
    // take the next argument; takeValue rejects it.
    const char *value = eq != nullptr ? eq + 1 : nullptr;
    // A following option is not taken as the value ("--world --quiet"); "--world=-x" names such a folder.
    if (value == nullptr && i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
    if (value == nullptr) return bad(why, whySize, "%s needs a value (%s)", row->name, row->valueName);
    if (takeValue(row, value, opt, why, whySize) != cmdRun) return cmdBad;
  }
  // The export is chosen only after the whole line was read, so options after --export-obj still
  // count.
  return opt->exportObj != nullptr ? cmdExport : cmdRun;
}

// ---- applying ----

static int fault(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Prints one line on standard error, which --quiet leaves open, and returns the fault status for
// the caller to return directly.
static int fault(const char *format, ...) {
  va_list args;
  va_start(args, format);
  fprintf(stderr, "vizezuz: ");
  vfprintf(stderr, format, args);
  fprintf(stderr, "\n");
  va_end(args);
  return cmdStatusFault;
}

static int isFolder(const char *path) {
  struct stat st = {};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p: every missing folder along path; 0 with errno set when one cannot be made.
static int makeFolders(const char *path) {
  char part[PATH_MAX] = {0};
  size_t n = strlen(path);
  if (n >= sizeof(part)) {
    errno = ENAMETOOLONG;
    return 0;
  }
  // Cuts the path at each slash and at its end: "a/b" makes "a", then "a/b". Starting at 1 keeps
  // the leading slash of an absolute path from being tried as an empty name.
  for (size_t i = 1; i <= n; i++) {
    if (i < n && path[i] != '/') continue;
    memcpy(part, path, i);
    part[i] = '\0';
    // An existing entry is no failure, though it may be a plain file; applyWorld checks the final
    // path with isFolder.
    if (mkdir(part, 0755) != 0 && errno != EEXIST) return 0;
  }
  return 1;
}

// The world folder: made (for a run), made absolute, so its recovery folder is the one beside it whatever
// the name ("." or "w/.."), and set. -1 to go on.
static int applyWorld(const char *dir, int forExport) {
  if (dir == nullptr) {
    // Without --world a run goes on with the default folder unchecked, while an export needs it to
    // exist already.
    if (forExport && !isFolder(terWorldDir())) return fault("no world folder %s to export", terWorldDir());
    return -1;
  }
  // Must come before realpath, which fails on a path that does not exist.
  if (!forExport && !makeFolders(dir)) return fault("cannot make the world folder '%s': %s", dir, strerror(errno));
  char full[PATH_MAX] = {0};
  if (realpath(dir, full) == nullptr) {
    // Taken at once, before another call can change errno.
    const char *err = strerror(errno);
    if (forExport) return fault("no world folder '%s' to export: %s", dir, err);
    return fault("cannot use the world folder '%s': %s", dir, err);
  }
  if (!isFolder(full)) return fault("the world folder '%s' is not a folder", dir);
  // The refusal counts as a bad command line, not a fault, so it prints the usage and returns
  // status 2 instead of going through fault.
  if (!terSetWorldDir(full)) {
    fprintf(stderr, "vizezuz: bad value '%s' for --world: the world needs a folder of its own, not the root\n%s",
            dir, cmdUsage());
    return cmdStatusUsage;
  }
  return -1;
}

static int applyResources(const char *exePath) {
  char share[PATH_MAX + 8] = {0};
  // An unknown program path or a failed lookup leaves share empty, and the message below then uses
  // general words in its place.
  if (exePath == nullptr || !trelResShareDir(exePath, share, sizeof(share))) share[0] = '\0';
  int where = trelResChoose(share);
  if (where == trelResNone) {
    char here[PATH_MAX] = {0};
    if (getcwd(here, sizeof(here)) == nullptr) snprintf(here, sizeof(here), ".");
    fprintf(stderr, "vizezuz: no resources: neither %s/res/ nor %s is a folder\n", here,
            share[0] != '\0' ? share : "an installed share folder");
    return cmdStatusFault;
  }
  if (where == trelResWorking) {
    printf("Resources: res/ in the working folder\n");
  } else {
    printf("Resources: %s (the installed share folder of %s)\n", trelResDir(), exePath);
  }
  return -1;
}

int cmdApply(const cmdOptions *opt, int action, const char *exePath) {
  // Done first so that the resource and world lines printed further down are silenced too.
  if (opt->quiet) {
    fflush(stdout);
    if (freopen("/dev/null", "w", stdout) == nullptr) fprintf(stderr, "vizezuz: --quiet: %s\n", strerror(errno));
  }
  // cmdParse sets width and height together, so testing the width covers both; 0 leaves regDims as
  // it was.
  if (opt->windowW > 0) {
    regDims[0] = opt->windowW;
    regDims[1] = opt->windowH;
  }
  if (opt->fullScreen) fullScreen = 1;
  // The world goes before the resources, so a new world folder may already have been made when the
  // resources turn out to be missing.
  int status = applyWorld(opt->worldDir, action == cmdExport);
  if (status >= 0) return status;
  status = applyResources(exePath);
  if (status >= 0) return status;
  printf("World: %s (autosaves in %s)\n", terWorldDir(), terRecoverDir());
  return -1;
}

int cmdStart(int argc, const char *const *argv, cmdOptions *opt, int *action) {
  char why[512] = {0};
  *action = cmdParse(argc, argv, opt, why, sizeof(why));
  if (*action == cmdHelp) {
    fputs(cmdUsage(), stdout);
    return cmdStatusDone;
  }
  if (*action == cmdVersion) {
    printf("%s\n", cmdVersionText());
    return cmdStatusDone;
  }
  if (*action == cmdBad) {
    fprintf(stderr, "vizezuz: %s\n%s", why, cmdUsage());
    return cmdStatusUsage;
  }
  char exe[PATH_MAX] = {0};
  // readlink does not end the text with a zero, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0) {
    exe[n] = '\0';
  } else if (argc > 0 && strchr(argv[0], '/') != nullptr) {
    // argv[0] helps only when it has a slash; a bare name was found through PATH and does not tell
    // the folder.
    snprintf(exe, sizeof(exe), "%s", argv[0]);
  }
  return cmdApply(opt, *action, exe[0] != '\0' ? exe : nullptr);
}

int cmdExportWorld(const cmdOptions *opt) {
  char atlas[PATH_MAX] = {0};
  trelResPath(atlas, sizeof(atlas), terAtlasResName);
  char mtl[PATH_MAX] = {0};
  char png[PATH_MAX] = {0};
  terExportNames(opt->exportObj, mtl, png, sizeof(mtl));
  terExportStats stats = {0, 0, 0, 0};
  char why[PATH_MAX + 200] = {0};
  if (!terExportWorld(terWorldDir(), opt->exportObj, atlas, terrainScale, &stats, why, sizeof(why))) {
    // Said on both streams: here for the trace, and by fault on standard error, where it shows
    // even under --quiet.
    printf("Export failed: %s\n", why);
    return fault("export failed: %s", why);
  }
  printf("Exported %d chunks (%lld triangles, %lld vertices) of %s to %s, with %s and %s\n", stats.chunks,
         stats.faces, stats.verts, terWorldDir(), opt->exportObj, mtl, png);
  // Skipped chunks do not change the result; the export still returns status 0.
  if (stats.skipped > 0) printf("Skipped %d damaged chunk files (named on standard error)\n", stats.skipped);
  return cmdStatusDone;
}
