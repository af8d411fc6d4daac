// program_command_test: the command line as a table of argument lists, the world folder it sets (with the
// terrain module's own rules for a folder name), and the resource folder chosen from here or the install.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "commandLine.h"
#include "settings.h"
#include "trel/trelRes.h"
#include "trelTerrain.h"

namespace {

// Runs the command line from text to effect. Tables feed cmdParse and compare its action, message
// and options. terSetWorldDir is checked on bare folder names, then the CommandApply fixture
// chains cmdParse and cmdApply inside a temporary folder and looks at the folders made, the
// messages and the exit status. The last test maps resource paths. World folder, resource folder,
// window size and full screen are process-wide settings, so a test that changes one has to put it
// back for those that follow.
struct parseCase {
  std::vector<const char *> args;  // after the program's name
  int action;
  const char *why;                 // cmdBad: the one line, exactly
  const char *world;               // what the options hold afterwards (null: not given)
  // Width and height are 0 when no --window was given; full and quiet are 0 or 1. Rows that end in
  // cmdBad, cmdHelp or cmdVersion never have these columns compared.
  int w, h, full, quiet;
  const char *exportObj;
};

// Arguments are judged from left to right and the first decisive one settles the result: --help
// before --bogus gives help, the reverse gives the error. A repeated --world keeps the last value.
// A separate value may not start with a dash, so "--world --quiet" lacks its value, while the
// joined "--world=-odd" is taken as it stands.
TEST(CommandLine, ArgumentListsAsATable) {
  const parseCase cases[] = {
      {{}, cmdRun, "", nullptr, 0, 0, 0, 0, nullptr},
      {{"--world", "w"}, cmdRun, "", "w", 0, 0, 0, 0, nullptr},
      {{"--world=w2"}, cmdRun, "", "w2", 0, 0, 0, 0, nullptr},
      {{"--world", "a", "--world", "b"}, cmdRun, "", "b", 0, 0, 0, 0, nullptr},
      {{"--world=-odd"}, cmdRun, "", "-odd", 0, 0, 0, 0, nullptr},
      {{"--window", "800x600"}, cmdRun, "", nullptr, 800, 600, 0, 0, nullptr},
      {{"--window=1920X1080", "--fullscreen"}, cmdRun, "", nullptr, 1920, 1080, 1, 0, nullptr},
      {{"--window", "600x400"}, cmdRun, "", nullptr, 600, 400, 0, 0, nullptr},
      {{"--window", "16384x16384"}, cmdRun, "", nullptr, 16384, 16384, 0, 0, nullptr},
      {{"--window", "00800x0600"}, cmdRun, "", nullptr, 800, 600, 0, 0, nullptr},
      {{"--quiet", "--world", "x y"}, cmdRun, "", "x y", 0, 0, 0, 1, nullptr},
      {{"--export-obj", "o.obj"}, cmdExport, "", nullptr, 0, 0, 0, 0, "o.obj"},
      {{"--quiet", "--export-obj=t.obj", "--world", "w"}, cmdExport, "", "w", 0, 0, 0, 1, "t.obj"},
      {{"--help"}, cmdHelp, "", nullptr, 0, 0, 0, 0, nullptr},
      {{"-h"}, cmdHelp, "", nullptr, 0, 0, 0, 0, nullptr},
      {{"--version"}, cmdVersion, "", nullptr, 0, 0, 0, 0, nullptr},
      {{"--help", "--bogus"}, cmdHelp, "", nullptr, 0, 0, 0, 0, nullptr},
      {{"--bogus", "--help"}, cmdBad, "unknown option '--bogus'", nullptr, 0, 0, 0, 0, nullptr},
      {{"--bogus=3"}, cmdBad, "unknown option '--bogus'", nullptr, 0, 0, 0, 0, nullptr},
      {{"--worl", "w"}, cmdBad, "unknown option '--worl'", nullptr, 0, 0, 0, 0, nullptr},
      {{"-x"}, cmdBad, "unknown option '-x'", nullptr, 0, 0, 0, 0, nullptr},
      {{"-"}, cmdBad, "unexpected argument '-'", nullptr, 0, 0, 0, 0, nullptr},
      {{"world"}, cmdBad, "unexpected argument 'world'", nullptr, 0, 0, 0, 0, nullptr},
      {{"--world"}, cmdBad, "--world needs a value (DIR)", nullptr, 0, 0, 0, 0, nullptr},
      {{"--world", "--quiet"}, cmdBad, "--world needs a value (DIR)", nullptr, 0, 0, 0, 0, nullptr},
      {{"--world", ""}, cmdBad, "--world needs a folder, not an empty text", nullptr, 0, 0, 0, 0, nullptr},
      {{"--export-obj"}, cmdBad, "--export-obj needs a value (OUT.obj)", nullptr, 0, 0, 0, 0, nullptr},
      {{"--export-obj="}, cmdBad, "--export-obj needs a file name, not an empty text", nullptr, 0, 0, 0, 0, nullptr},
      {{"--quiet=yes"}, cmdBad, "--quiet takes no value (given 'yes')", nullptr, 0, 0, 0, 0, nullptr},
      {{"--fullscreen="}, cmdBad, "--fullscreen takes no value (given '')", nullptr, 0, 0, 0, 0, nullptr},
      {{"--window", "-800x600"}, cmdBad, "--window needs a value (WxH)", nullptr, 0, 0, 0, 0, nullptr},
  };
  for (const parseCase &c : cases) {
    std::vector<const char *> argv = {"vizezuz"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Brackets around each argument keep an empty one visible in a failure's trace, as [].
    std::string name;
    for (const char *a : c.args) name += std::string("[") + a + "]";
    SCOPED_TRACE(name);
    cmdOptions opt;
    // Starts with text in it so that the rows expecting "" prove that cmdParse clears the buffer
    // on success too.
    char why[256] = "stale";
    int action = cmdParse((int)argv.size(), argv.data(), &opt, why, sizeof(why));
    EXPECT_EQ(action, c.action);
    EXPECT_STREQ(why, c.why);
    if (action == cmdBad || action == cmdHelp || action == cmdVersion) continue;
    EXPECT_STREQ(opt.worldDir, c.world);
    EXPECT_EQ(opt.windowW, c.w);
    EXPECT_EQ(opt.windowH, c.h);
    EXPECT_EQ(opt.fullScreen, c.full);
    EXPECT_EQ(opt.quiet, c.quiet);
    EXPECT_STREQ(opt.exportObj, c.exportObj);
  }
}

// Every value --window refuses, with the line naming it.
TEST(CommandLine, WindowSizesOutsideTheBoundsOrMalformedAreRefused) {
  // The sizes sit one step outside each bound (599, 399, 16385) or break the form: a missing half,
  // a sign, a third number, a space, an exponent, a number too large for 32 bits. "-800x600" is
  // absent because, as a separate argument, it gets the "needs a value" message instead.
  const char *values[] = {"599x400", "600x399", "800",  "800x", "x600",  "16385x600", "800x16385", "+800x600",
                          "800x600x3", "800 x600", "8e2x600", "99999999999x600", "800x-600", ""};
  for (const char *v : values) {
    SCOPED_TRACE(v);
    const char *argv[] = {"vizezuz", "--window", v};
    cmdOptions opt;
    char why[256] = "";
    // The joined text needs a named string that outlives the loop below, since joined keeps only a
    // pointer into it.
    std::string value = std::string("--window=") + v;
    const char *joined[] = {"vizezuz", value.c_str()};
    // Form 0 passes the option and value as two arguments, form 1 as one with an equals sign; both
    // must give the same message, quoting the value exactly as typed.
    for (int form = 0; form < 2; form++) {
      int action = form == 0 ? cmdParse(3, argv, &opt, why, sizeof(why)) : cmdParse(2, joined, &opt, why, sizeof(why));
      EXPECT_EQ(action, cmdBad);
      EXPECT_EQ(std::string(why), std::string("bad value '") + v +
                                      "' for --window: give WIDTHxHEIGHT, at least 600x400 and at most 16384x16384");
    }
  }
}

TEST(CommandLine, UsageNamesEveryOptionAndTheVersionItsNumber) {
  std::string usage = cmdUsage();
  // rfind with position 0 can match only at the very start, so this checks that the usage text
  // begins with that line, not merely that it contains it.
  EXPECT_EQ(usage.rfind("Usage: vizezuz [--world DIR] [--window WxH] [--fullscreen] [--quiet] [--help] [--version]\n", 0),
            0u);
  for (const char *o : {"--world DIR", "--window WxH", "--fullscreen", "--quiet", "--export-obj OUT.obj", "--help",
                        "--version", "DIR-recovery/", "600x400"}) {
    EXPECT_NE(usage.find(o), std::string::npos) << o;
  }
  EXPECT_STREQ(cmdVersionText(), "vizezuz " VIZ_VERSION);
}

struct worldDirCase {
  // A std::string rather than a pointer, so that the table can hold the long names built at run
  // time.
  std::string in;
  int taken;
  const char *world;    // after the call (the previous "w0/" when refused)
  const char *recover;
};

// Trailing slashes are dropped before the name is judged, so "///" counts as empty and "a/./" as
// ending in a dot. Only a whole last part of "." or ".." is refused; "w.." and ".hidden" pass.
TEST(WorldFolder, SetWorldDirTable) {
  // The length limit from both sides: 510 characters are accepted and 511 refused. The accepted
  // name grows to 511 with its slash and to 520 with "-recovery/", and both must come back uncut.
  const std::string longest(510, 'a');
  const std::string tooLong(511, 'a');
  const worldDirCase cases[] = {
      {"w", 1, "w/", "w-recovery/"},
      {"w/", 1, "w/", "w-recovery/"},
      {"w///", 1, "w/", "w-recovery/"},
      {"/abs/my world", 1, "/abs/my world/", "/abs/my world-recovery/"},
      {"a/b/", 1, "a/b/", "a/b-recovery/"},
      {".hidden", 1, ".hidden/", ".hidden-recovery/"},
      {"w..", 1, "w../", "w..-recovery/"},
      {"", 0, "w0/", "w0-recovery/"},
      {"/", 0, "w0/", "w0-recovery/"},
      {"///", 0, "w0/", "w0-recovery/"},
      {".", 0, "w0/", "w0-recovery/"},
      {"./", 0, "w0/", "w0-recovery/"},
      {"..", 0, "w0/", "w0-recovery/"},
      {"a/..", 0, "w0/", "w0-recovery/"},
      {"a/./", 0, "w0/", "w0-recovery/"},
      {tooLong, 0, "w0/", "w0-recovery/"},
  };
  for (const worldDirCase &c : cases) {
    SCOPED_TRACE("[" + c.in + "]");
    // Each row starts from a known folder, so a refused name shows that the earlier setting
    // survived rather than whatever the row before left.
    ASSERT_EQ(terSetWorldDir("w0"), 1);
    EXPECT_EQ(terSetWorldDir(c.in.c_str()), c.taken);
    EXPECT_STREQ(terWorldDir(), c.world);
    EXPECT_STREQ(terRecoverDir(), c.recover);
  }
  EXPECT_EQ(terSetWorldDir(nullptr), 0);
  ASSERT_EQ(terSetWorldDir(longest.c_str()), 1);
  EXPECT_EQ(std::string(terWorldDir()), longest + "/");
  EXPECT_EQ(std::string(terRecoverDir()), longest + "-recovery/");
  // CommandApply tests expect "world/" before any --world is applied, and their SetUp does not set
  // it.
  terSetWorldDir("world");
}

// Each test in a fresh folder of its own, with the module settings put back afterwards.
class CommandApply : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/program_command_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char full[PATH_MAX];
    // Resolves links in the temporary path, because cmdApply's results are compared as text with
    // paths built from dir_.
    ASSERT_NE(realpath(tmpl, full), nullptr);
    dir_ = full;
    // getcwd with a null buffer allocates the result, hence the copy and the free.
    char *old = getcwd(nullptr, 0);
    oldCwd_ = old;
    free(old);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // Leaves the folder before deleting it; a test may have moved further down, as the resource
    // test does into play/.
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    EXPECT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    terSetWorldDir("world");
    trelResSetDir("res/");
    regDims[0] = 600;
    regDims[1] = 400;
    fullScreen = 0;
  }
  // Parses, then applies, and returns cmdApply's result: -1 when the program may go on, otherwise
  // the exit status. The default executable path has no share folder near it, so tests using it
  // must make res/ first or they fail on resources. The parse check is an EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  int apply(std::vector<const char *> args, int *action = nullptr, const char *exe = "/nowhere/bin/vizezuz") {
    std::vector<const char *> argv = {"vizezuz"};
    argv.insert(argv.end(), args.begin(), args.end());
    char why[256] = "";
    int a = cmdParse((int)argv.size(), argv.data(), &opt_, why, sizeof(why));
    EXPECT_TRUE(a == cmdRun || a == cmdExport) << why;
    if (action != nullptr) *action = a;
    return cmdApply(&opt_, a, exe);
  }
  static bool isFolder(const std::string &p) {
    struct stat st = {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  std::string dir_;
  std::string oldCwd_;
  // Shared by all apply calls within one test, so cmdParse has to reset it; an option from an
  // earlier call would otherwise leak into the next.
  cmdOptions opt_ = {};
};

TEST_F(CommandApply, WorldFolderIsMadeAbsoluteWithItsRecoveryFolderBesideIt) {
  ASSERT_EQ(mkdir("res", 0755), 0);
  struct worldCase {
    const char *given;
    std::string world, recover;
  };
  // Row order matters: the first row creates deep/er/w, which the second finds existing and the
  // last relies on for deep/er. That last row resolves to deep before the name is set, although
  // terSetWorldDir itself refuses a name ending in "..".
  const worldCase cases[] = {
      {"deep/er/w", dir_ + "/deep/er/w/", dir_ + "/deep/er/w-recovery/"},  // every missing level made
      {"deep/er/w/", dir_ + "/deep/er/w/", dir_ + "/deep/er/w-recovery/"},  // and an existing one taken
      {".", dir_ + "/", dir_ + "-recovery/"},                           // beside the folder, not in it
      {"deep/er/..", dir_ + "/deep/", dir_ + "/deep-recovery/"},
  };
  for (const worldCase &c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(apply({"--world", c.given}), -1);
    EXPECT_EQ(std::string(terWorldDir()), c.world);
    EXPECT_EQ(std::string(terRecoverDir()), c.recover);
    EXPECT_TRUE(isFolder(c.world));
    EXPECT_FALSE(isFolder(c.recover)) << "the recovery folder waits for the first autosave";
  }
}

TEST_F(CommandApply, AWorldFolderThatCannotBeUsedIsAFaultAndTheRootABadValue) {
  ASSERT_EQ(mkdir("res", 0755), 0);
  // One plain file serves two failures: named directly it is not a folder, and as a parent it
  // makes creating afile/w fail.
  FILE *f = fopen("afile", "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  struct badCase {
    const char *given;
    int status;
    const char *said;
  };
  const badCase cases[] = {
      {"afile", cmdStatusFault, "vizezuz: the world folder 'afile' is not a folder\n"},
      {"afile/w", cmdStatusFault, "vizezuz: cannot make the world folder 'afile/w': Not a directory\n"},
      {"/", cmdStatusUsage, "vizezuz: bad value '/' for --world: the world needs a folder of its own, not the root\n"},
  };
  for (const badCase &c : cases) {
    SCOPED_TRACE(c.given);
    testing::internal::CaptureStderr();
    int status = apply({"--world", c.given});
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    // Compares only the beginning, so further text after the expected line is allowed.
    EXPECT_EQ(said.substr(0, strlen(c.said)), c.said);
    EXPECT_STREQ(terWorldDir(), "world/") << "nothing changed";
  }
}

TEST_F(CommandApply, ExportMakesNoFolderAndNeedsTheWorldToBeThere) {
  ASSERT_EQ(mkdir("res", 0755), 0);
  int action = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(apply({"--export-obj", "o.obj", "--world", "gone"}, &action), cmdStatusFault);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(action, cmdExport);
  EXPECT_EQ(said, "vizezuz: no world folder 'gone' to export: No such file or directory\n");
  EXPECT_FALSE(isFolder("gone"));
  testing::internal::CaptureStderr();
  // Without --world the message names the current setting, world/, unquoted; seeing 'gone' here
  // would mean the previous call's option was kept.
  EXPECT_EQ(apply({"--export-obj", "o.obj"}), cmdStatusFault);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "vizezuz: no world folder world/ to export\n");
  EXPECT_FALSE(isFolder("world"));
  ASSERT_EQ(mkdir("there", 0755), 0);
  EXPECT_EQ(apply({"--export-obj", "o.obj", "--world", "there"}), -1);
  EXPECT_EQ(std::string(terWorldDir()), dir_ + "/there/");
}

TEST_F(CommandApply, WindowAndFullScreenReachTheSettings) {
  ASSERT_EQ(mkdir("res", 0755), 0);
  EXPECT_EQ(apply({"--window", "1024x700", "--fullscreen"}), -1);
  EXPECT_EQ(regDims[0], 1024);
  EXPECT_EQ(regDims[1], 700);
  EXPECT_EQ(fullScreen, 1);
  EXPECT_STREQ(terWorldDir(), "world/") << "no --world: the working folder's world/, as before";
  EXPECT_FALSE(isFolder("world")) << "made by the first save, as before";
}

// res/ here wins; else the share folder beside the executable's bin/; else a fault naming both.
TEST_F(CommandApply, ResourcesFromHereElseTheInstallElseAFault) {
  std::string prefix = dir_ + "/inst";
  // Only the folders are made, never the executable, so the share folder must be found from the
  // path text and the folders around it.
  ASSERT_EQ(system(("mkdir -p '" + prefix + "/bin' '" + prefix + "/share/vizezuz/shader'").c_str()), 0);
  std::string exe = prefix + "/bin/vizezuz";
  char path[PATH_MAX];

  ASSERT_EQ(mkdir("play", 0755), 0);
  ASSERT_EQ(chdir("play"), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(apply({}, nullptr, exe.c_str()), -1);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(trelResDir()), prefix + "/share/vizezuz/");
  EXPECT_NE(said.find("Resources: " + prefix + "/share/vizezuz/ (the installed share folder of " + exe + ")\n"),
            std::string::npos) << said;
  EXPECT_EQ(std::string(trelResPath(path, sizeof(path), "res/shader/terrain.vs")),
            prefix + "/share/vizezuz/shader/terrain.vs");

  // A link to the executable: the share folder is found from the executable's own path (/proc/self/exe in
  // the program), and a path through "..": tidied.
  std::string dotted = prefix + "/bin/../bin/vizezuz";
  EXPECT_EQ(apply({}, nullptr, dotted.c_str()), -1);
  EXPECT_EQ(std::string(trelResDir()), prefix + "/share/vizezuz/");

  // Same executable as before; the new res/ is the only difference, which proves that the working
  // folder takes precedence over the install.
  ASSERT_EQ(mkdir("res", 0755), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(apply({}, nullptr, exe.c_str()), -1);
  said = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(trelResDir(), "res/");
  EXPECT_NE(said.find("Resources: res/ in the working folder\n"), std::string::npos) << said;
  EXPECT_STREQ(trelResPath(path, sizeof(path), "res/shader/terrain.vs"), "res/shader/terrain.vs");

  // Takes the local folder away again, and the next executable path has no install beside it, so
  // both places fail and the message must name both.
  ASSERT_EQ(rmdir("res"), 0);
  std::string elsewhere = dir_ + "/other/bin/vizezuz";
  testing::internal::CaptureStderr();
  EXPECT_EQ(apply({}, nullptr, elsewhere.c_str()), cmdStatusFault);
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "vizezuz: no resources: neither " + dir_ + "/play/res/ nor " + dir_ +
                      "/other/bin/../share/vizezuz/ is a folder\n");
}

TEST(ResourcePath, OnlyALeadingResFolderIsMapped) {
  // Given without a final slash; the mapped paths below show that one is added.
  ASSERT_EQ(trelResSetDir("/opt/v/share/vizezuz"), 1);
  struct pathCase {
    const char *in, *out;
  };
  const pathCase cases[] = {
      {"res/model/wall1.obj", "/opt/v/share/vizezuz/model/wall1.obj"},
      {"res/", "/opt/v/share/vizezuz/"},
      {"res", "res"},
      {"resx/a.png", "resx/a.png"},
      {"./res/a.png", "./res/a.png"},
      {"world/00", "world/00"},
      {"/abs/res/a", "/abs/res/a"},
      {"", ""},
  };
  // 64 bytes hold the longest table result, 36 characters, but not the long name: the 21-character
  // folder plus 60 makes 81, and the result must then be empty.
  char out[64];
  for (const pathCase &c : cases) EXPECT_STREQ(trelResPath(out, sizeof(out), c.in), c.out) << c.in;
  std::string longName = "res/" + std::string(60, 'x');
  EXPECT_STREQ(trelResPath(out, sizeof(out), longName.c_str()), "") << "cut short, it would name another file";
  EXPECT_STREQ(trelResPath(out, sizeof(out), nullptr), "");
  // An empty folder is refused and the previous one stays in force, as the next line confirms.
  EXPECT_EQ(trelResSetDir(""), 0);
  EXPECT_STREQ(trelResDir(), "/opt/v/share/vizezuz/");
  trelResSetDir("res/");
}

}  // namespace
