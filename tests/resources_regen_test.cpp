// Resources: a fresh run of the generator reproduces every committed generated file byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Returns the file's bytes, with *ok saying only whether it could be opened. A missing file gives
// an empty string, so two missing files would compare equal; the test checks both flags for that
// reason.
std::string slurp(const std::string &path, bool *ok) {
  std::string out;
  FILE *f = fopen(path.c_str(), "rb");
  *ok = f != nullptr;
  if (!f) return out;
  char buf[65536] = "";
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

TEST(ResourcesRegen, GeneratorReproducesCommittedFiles) {
  char dir[] = "/tmp/resources_regen_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string cmd = std::string("'") + RES_GEN_PATH + "' '" + dir + "' > /dev/null";
  int rc = system(cmd.c_str());
  // system returns a wait status, not an exit code, so it has to be decoded before it is compared
  // with 0.
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;

  const char *files[] = {"res/Terrain/atlas4.png",  "res/README-atlas.txt",    "res/model/PSS1.obj",
                         "res/model/PSS1.png",      "res/model/tree2UV.obj",   "res/model/Tree1UV.png",
                         "res/model/Girl1.obj",     "res/model/Girl1.png",     "res/model/wall1.obj",
                         "res/model/wall1.png",     "res/model/icosphere.obj", "res/model/furnaceUv.obj",
                         "res/model/furnaceTex0.png", "res/model/far/tree2UV.obj", "res/model/far/wall1.obj",
                         "res/model/far/icosphere.obj", "res/model/far/furnaceUv.obj", VIZ_CHAR_BONES_REL};
  for (const char *f : files) {
    bool okFresh = false, okCommitted = false;
    std::string fresh = slurp(std::string(dir) + "/" + f, &okFresh);
    std::string committed = slurp(std::string(VIZ_SOURCE_DIR) + "/" + f, &okCommitted);
    EXPECT_TRUE(okFresh) << f;
    EXPECT_TRUE(okCommitted) << f;
    // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not its binary
    // contents.
    EXPECT_TRUE(fresh == committed) << f << " differs from a fresh run: run the `resources` target and commit";
    // rmdir takes only empty folders, so each file goes as soon as it is compared.
    unlink((std::string(dir) + "/" + f).c_str());
  }
  std::string bones = VIZ_CHAR_BONES_REL;  // its folders, deepest first
  // For a path a/b/c this removes a/b, then a. The slash > 0 test keeps slash - 1 from wrapping
  // round.
  for (size_t slash = bones.rfind('/'); slash != std::string::npos && slash > 0; slash = bones.rfind('/', slash - 1))
    rmdir((std::string(dir) + "/" + bones.substr(0, slash)).c_str());
  // Children come before parents, and the empty last entry is the temporary folder itself.
  const char *dirs[] = {"res/Terrain", "res/model/far", "res/model", "res", ""};
  for (const char *d : dirs) rmdir((std::string(dir) + "/" + d).c_str());
}

}  // namespace
