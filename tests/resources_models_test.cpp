// Resources: every model under res/model reads through the program's OBJ reader with the expected counts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "resObj.h"
#include "trel.h"

namespace {

struct modelCase {
  const char *file;
  unsigned int dimensions, numVerts, numFaces;
  float scale;               // the scale the initial scene draws it at
  float minHeight, maxHeight;  // drawn height in world units
  bool standsOnGround;       // lowest point at y = 0
};

// Counts as the generator builds them; a change in a model must be a deliberate change here too.
const modelCase kModels[] = {
    {"PSS1.obj", 2, 1040, 1592, 1.0f, 2.4f, 2.7f, true},      // the character, about 2.5 tall
    {"tree2UV.obj", 2, 611, 1025, 4.0f, 8.0f, 11.0f, true},   // a tree towering over the character
    {"Girl1.obj", 2, 768, 1150, 2.0f, 2.2f, 2.6f, true},      // a figure of about the character's size
    {"wall1.obj", 2, 144, 72, 1.0f, 2.5f, 3.5f, true},
    {"icosphere.obj", 1, 162, 320, 1.0f, 2.0f, 2.0f, false},  // unit sphere about its centre
    {"furnaceUv.obj", 2, 96, 48, 1.0f, 2.0f, 3.0f, true},
};

// Shown in test listings instead of the record's bytes.
void PrintTo(const modelCase &c, std::ostream *os) { *os << c.file; }

std::string modelPath(const char *file) { return std::string(VIZ_SOURCE_DIR) + "/res/model/" + file; }

class ResourcesModel : public ::testing::TestWithParam<modelCase> {};

TEST_P(ResourcesModel, ReadsWithExpectedCountsAndIndexesInRange) {
  const modelCase &c = GetParam();
  trelModel *m = trelInitModel();
  ASSERT_EQ(trelReadModel(modelPath(c.file).c_str(), m), 1) << c.file;
  EXPECT_EQ(m->dimensions, c.dimensions);
  EXPECT_EQ(m->numVerts, c.numVerts);
  EXPECT_EQ(m->numFaces, c.numFaces);
  EXPECT_EQ(m->UVs != nullptr, c.dimensions == 2);

  std::vector<int> used(m->numVerts, 0);
  for (unsigned int i = 0; i < 3 * m->numFaces; i++) {
    ASSERT_LT(m->faces[i], m->numVerts) << c.file << " corner " << i;
    used[m->faces[i]] = 1;
  }
  for (unsigned int v = 0; v < m->numVerts; v++) EXPECT_TRUE(used[v]) << c.file << " vertex " << v;
  for (unsigned int i = 0; m->UVs && i < 2 * m->numVerts; i++) {
    EXPECT_GE(m->UVs[i], 0.0f) << c.file;  // the textures are loaded clamped: coordinates stay inside
    EXPECT_LE(m->UVs[i], 1.0f) << c.file;
  }
  float lo = 1e30f, hi = -1e30f;
  for (unsigned int v = 0; v < m->numVerts; v++) {
    ASSERT_TRUE(std::isfinite(m->verts[3 * v]) && std::isfinite(m->verts[3 * v + 1]) &&
                std::isfinite(m->verts[3 * v + 2]));
    lo = std::fmin(lo, m->verts[3 * v + 1]);
    hi = std::fmax(hi, m->verts[3 * v + 1]);
  }
  if (c.standsOnGround) {
    EXPECT_NEAR(lo, 0.0f, 1e-4f) << c.file;
  }
  EXPECT_GE((hi - lo) * c.scale, c.minHeight) << c.file;
  EXPECT_LE((hi - lo) * c.scale, c.maxHeight) << c.file;
  trelFreeModel(m);
}

// The generator numbers the character's vertices with its own reader to build the bone table; it must agree
// with the program's reader vertex for vertex on every model.
TEST_P(ResourcesModel, GeneratorReaderAgreesWithProgramReader) {
  const modelCase &c = GetParam();
  trelModel *m = trelInitModel();
  ASSERT_EQ(trelReadModel(modelPath(c.file).c_str(), m), 1);
  resObjModel mine;
  std::string err;
  ASSERT_TRUE(resObjRead(modelPath(c.file).c_str(), mine, err)) << err;
  ASSERT_EQ(mine.dimensions, m->dimensions);
  ASSERT_EQ(mine.numVerts, m->numVerts);
  ASSERT_EQ(mine.numFaces, m->numFaces);
  for (unsigned int i = 0; i < 3 * m->numFaces; i++) ASSERT_EQ(mine.faces[i], m->faces[i]) << i;
  for (unsigned int i = 0; i < 3 * m->numVerts; i++) ASSERT_EQ(mine.verts[i], m->verts[i]) << i;
  for (unsigned int i = 0; m->UVs && i < 2 * m->numVerts; i++) ASSERT_EQ(mine.UVs[i], m->UVs[i]) << i;
  trelFreeModel(m);
}

INSTANTIATE_TEST_SUITE_P(All, ResourcesModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<modelCase> &info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

// The generator's reader on the numbering rules: first use orders vertices, the nearest equal corner is
// reused, a quad keeps its first triangle, unused positions drop, one position with two coordinates splits.
TEST(ResourcesObjReader, NumbersCornersByFirstUse) {
  struct numberCase {
    const char *text;
    unsigned int dims, verts, faces;
    std::vector<unsigned int> indexes;
  };
  const numberCase cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 9 9 9\nf 3 1 2\n", 1, 3, 1, {0, 1, 2}},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nf 1/1 2/2 3/3 4/4\n", 2, 3, 1, {0, 1, 2}},
      {"# c\nv 0 0 0\nv 1 0 0\nv 0 1 0 1\nvn 0 0 1\nvt 0 0\nvt 1 0\nf 1/1 2/2 3/1\nf 3/2 2/2 1/1\n", 2, 4, 2,
       {0, 1, 2, 3, 1, 0}},
  };
  for (const numberCase &c : cases) {
    resObjModel m;
    std::string err;
    ASSERT_TRUE(resObjParse(c.text, m, err)) << err;
    EXPECT_EQ(m.dimensions, c.dims);
    EXPECT_EQ(m.numVerts, c.verts);
    EXPECT_EQ(m.numFaces, c.faces);
    EXPECT_EQ(m.faces, c.indexes) << c.text;
  }
  resObjModel bad;
  std::string err;
  EXPECT_FALSE(resObjParse("v 0 0 0\nf 1 2 3\n", bad, err));
  EXPECT_FALSE(err.empty());
}

}  // namespace
