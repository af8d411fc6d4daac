// scene_model_test: the OBJ reader on well-formed files, malformed files and mutated files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "trel.h"

namespace {

// Each test writes its files into a fresh folder of its own.
class ObjFiles : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/scene_model_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // Set only once the folder exists; if mkdtemp fails, the assertion leaves SetUp and dir stays
    // empty.
    dir = tmpl;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the files recorded by write go first.
    for (const std::string &f : written) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  // Puts the text on disk byte for byte: binary mode keeps CRLF as it is, and writing by size
  // rather than up to a terminator lets NUL bytes through. The path is recorded for TearDown and
  // returned ready to pass to read.
  std::string write(const std::string &name, const std::string &text) {
    std::string path = dir + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    written.push_back(path);
    return path;
  }
  // Reads through the public entry; returns the model and the printed text.
  trelModel *read(const std::string &path, int *ok, std::string *out) {
    // The model belongs to the caller, whether or not the read succeeds; the tests release it with
    // trelFreeModel.
    trelModel *m = trelInitModel();
    testing::internal::CaptureStdout();
    *ok = trelReadModel(path.c_str(), m);
    // Text still waiting in stdio's buffer would miss the capture and turn up in later output, so
    // it is flushed before the capture ends.
    fflush(stdout);
    *out = testing::internal::GetCapturedStdout();
    return m;
  }
  std::vector<std::string> written;
};

// What a failed read must leave behind: zero counts and null arrays. The texture and dimensions
// are not looked at here, so a test that cares about them checks them itself.
void expectEmpty(const trelModel *m) {
  EXPECT_EQ(m->numVerts, 0u);
  EXPECT_EQ(m->numFaces, 0u);
  EXPECT_EQ(m->verts, nullptr);
  EXPECT_EQ(m->faces, nullptr);
  EXPECT_EQ(m->UVs, nullptr);
}

// Every corner must reach the position (and coordinate) its file indexes name.
void expectCornersMatch(const trelModel *m, const std::vector<float> &pos, const std::vector<float> &uv,
                        const std::vector<std::pair<int, int>> &corners) {
  // The loop below reads three face entries per triangle, so the counts must agree first. A failed
  // ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(3 * m->numFaces, corners.size());
  for (size_t j = 0; j < corners.size(); j++) {
    unsigned int v = m->faces[j];
    // Checked before v is used to index verts and UVs, so a bad face index is reported and not
    // followed.
    ASSERT_LT(v, m->numVerts);
    for (int k = 0; k < 3; k++) {
      // Corner pairs hold zero-based file indexes, while v is the model's own numbering; only the
      // values they lead to can be compared.
      EXPECT_EQ(m->verts[3 * v + k], pos[3 * corners[j].first + k]) << "corner " << j;
    }
    if (!uv.empty()) {
      for (int k = 0; k < 2; k++) EXPECT_EQ(m->UVs[2 * v + k], uv[2 * corners[j].second + k]) << "corner " << j;
    }
  }
}

// Builds the file text and the expected result side by side. Each of the 8 positions is used with
// two different coordinates, so the 36 corners must merge to 16 vertices: fewer would lose a
// coordinate, more would mean equal pairs were not shared.
TEST_F(ObjFiles, CubeWithTextureCoordinatesMergesDistinctPairs) {
  std::vector<float> pos, uv;
  std::string text = "# cube\nmtllib cube.mtl\no Cube\n";
  for (int i = 0; i < 8; i++) {
    // The three low bits of i are x, y and z: i = 5 gives (1, 0, 1).
    float p[3] = {(float)(i & 1), (float)((i >> 1) & 1), (float)((i >> 2) & 1)};
    pos.insert(pos.end(), p, p + 3);
    text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
  }
  for (int i = 0; i < 14; i++) {
    float t[2] = {i / 14.0f, (13 - i) / 14.0f};
    uv.insert(uv.end(), t, t + 2);
    char line[64] = "";
    snprintf(line, sizeof line, "vt %.9g %.9g\n", t[0], t[1]);
    text += line;
    // The expected coordinate is parsed back from the printed line, so it is the value the text
    // really holds and the exact comparison later is fair. The first space precedes the first
    // number, the last space the second.
    uv[2 * i] = strtof(strchr(line, ' ') + 1, nullptr);
    uv[2 * i + 1] = strtof(strrchr(line, ' ') + 1, nullptr);
  }
  text += "vn 0 0 1\nusemtl none\ns off\n";
  // Twelve triangles of a cube; texture indexes chosen so some positions carry two coordinates.
  int tri[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                    {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
  std::vector<std::pair<int, int>> corners;
  for (int f = 0; f < 12; f++) {
    text += "f";
    for (int c = 0; c < 3; c++) {
      // The first six triangles pair position p with coordinate p, the last six with p + 6.
      // Position 3 is thus written 4/4 in the first triangle and 4/10 in the seventh. The largest
      // sum is 7 + 6 = 13, so all stay within the 14 coordinates.
      int p = tri[f][c], t = (p + (f >= 6 ? 6 : 0)) % 14;
      corners.push_back({p, t});
      // OBJ indexes count from 1, the pairs in corners from 0.
      text += " " + std::to_string(p + 1) + "/" + std::to_string(t + 1);
    }
    text += "\n";
  }
  // Predicts the vertex number of each distinct pair by first use. The map's size must be read
  // before order[c] inserts the new key, so that the first pair gets 0; C++17 guarantees this by
  // evaluating the right side of an assignment first.
  std::map<std::pair<int, int>, unsigned int> order;
  for (const auto &c : corners)
    if (!order.count(c)) order[c] = (unsigned int)order.size();

  int ok = 0;
  std::string out;
  trelModel *m = read(write("cube.obj", text), &ok, &out);
  EXPECT_EQ(ok, 1);
  // A successful read of a file with comments, materials, normals and smoothing lines must print
  // nothing about the lines it passes over.
  EXPECT_EQ(out, "");
  EXPECT_EQ(m->dimensions, 2u);
  EXPECT_EQ(m->numFaces, 12u);
  EXPECT_EQ(m->numVerts, order.size());
  expectCornersMatch(m, pos, uv, corners);
  // Numbered in order of first use.
  for (size_t j = 0; j < corners.size(); j++) EXPECT_EQ(m->faces[j], order[corners[j]]);
  trelFreeModel(m);
}

// Area of the drawn triangles, from the record alone.
double surfaceArea(const trelModel *m) {
  double area = 0.0;
  for (unsigned int f = 0; f < m->numFaces; f++) {
    const float *a = m->verts + 3 * m->faces[3 * f], *b = m->verts + 3 * m->faces[3 * f + 1],
                *c = m->verts + 3 * m->faces[3 * f + 2];
    double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product of two edges is as long as twice the triangle's area. Edges (2, 0, 0) and
    // (0, 2, 0) give (0, 0, 4), so area 2.
    double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    area += 0.5 * sqrt(x * x + y * y + z * z);
  }
  return area;
}

// The cube a modelling tool exports with its default settings: object, material and smoothing lines,
// normals, and quads of a/b/c corners.
TEST_F(ObjFiles, DefaultExportCubeReadsWhole) {
  const char *text =
      "# Blender 3.4.1\nmtllib cube.mtl\no Cube\n"
      "v 1.000000 1.000000 -1.000000\nv 1.000000 -1.000000 -1.000000\nv 1.000000 1.000000 1.000000\n"
      "v 1.000000 -1.000000 1.000000\nv -1.000000 1.000000 -1.000000\nv -1.000000 -1.000000 -1.000000\n"
      "v -1.000000 1.000000 1.000000\nv -1.000000 -1.000000 1.000000\n"
      "vn -0.0000 1.0000 -0.0000\nvn -0.0000 -0.0000 1.0000\nvn -1.0000 -0.0000 -0.0000\n"
      "vn -0.0000 -1.0000 -0.0000\nvn 1.0000 -0.0000 -0.0000\nvn -0.0000 -0.0000 -1.0000\n"
      "vt 0.625000 0.500000\nvt 0.375000 0.500000\nvt 0.625000 0.750000\nvt 0.375000 0.750000\n"
      "vt 0.875000 0.500000\nvt 0.625000 0.250000\nvt 0.125000 0.500000\nvt 0.375000 0.250000\n"
      "vt 0.875000 0.750000\nvt 0.625000 1.000000\nvt 0.625000 0.000000\nvt 0.375000 1.000000\n"
      "vt 0.375000 0.000000\nvt 0.125000 0.750000\n"
      "s 0\nusemtl Material\n"
      "f 1/1/1 5/5/1 7/9/1 3/3/1\nf 4/4/2 3/3/2 7/10/2 8/12/2\nf 8/13/3 7/11/3 5/6/3 6/8/3\n"
      "f 6/7/4 2/2/4 4/4/4 8/14/4\nf 2/2/5 1/1/5 3/3/5 4/4/5\nf 6/8/6 5/6/6 1/1/6 2/2/6\n";
  int ok = 0;
  std::string out;
  trelModel *m = read(write("cube.obj", text), &ok, &out);
  EXPECT_EQ(ok, 1) << out;
  EXPECT_EQ(out, "");
  EXPECT_EQ(m->dimensions, 2u);
  // Six quads, each split into two triangles.
  EXPECT_EQ(m->numFaces, 12u);
  // Normals take no part in the merging: corner 1/1 appears with normals 1, 5 and 6 and is still
  // one vertex.
  EXPECT_EQ(m->numVerts, 14u);  // the distinct position/texture pairs of the unwrapped net
  // The cube's side is 2, so its surface is 6 * 4 = 24. A lost triangle, or a quad split so that
  // its halves overlap, would change the sum even with the right face count.
  EXPECT_NEAR(surfaceArea(m), 24.0, 1e-9);
  // The first quad's fan: 1/1 5/5 7/9, then 1/1 7/9 3/3.
  const unsigned int fan[6] = {0, 1, 2, 0, 2, 3};
  for (int j = 0; j < 6; j++) EXPECT_EQ(m->faces[j], fan[j]) << j;
  trelFreeModel(m);
}

// A file's text and the complete record it must produce. Vertices are numbered by first use in the
// faces, not by their order in the file, and verts and uvs follow that numbering.
struct GoodCase {
  const char *name;
  const char *text;
  // dims is 1 for a file with positions only and 2 when it has texture coordinates.
  unsigned int dims, numVerts, numFaces;
  std::vector<unsigned int> faces;
  std::vector<float> verts;  // expected positions by vertex
  std::vector<float> uvs;    // expected coordinates by vertex, empty when none
};

TEST_F(ObjFiles, WellFormedFilesTable) {
  // In the first case, f 3 1 2 turns file positions 3, 1, 2 into vertices 0, 1, 2; f 2 1 4 then
  // reuses vertices 2 and 1 and adds vertex 3, and position 5 is never used, so four vertices
  // remain. In the relative case, the second face is read after four positions: -4 -1 -2 mean
  // positions 1, 4, 3, which are vertices 0, 3, 2.
  const GoodCase cases[] = {
      {"plain corners in order of first use, unused position dropped",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nv 9 9 9\nf 3 1 2\nf 2 1 4\n", 1, 4, 2, {0, 1, 2, 2, 1, 3},
       {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {}},
      {"indexes 1 to 3 become 0 to 2", "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n", 1, 3, 1, {0, 1, 2},
       {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
      {"normals, comments and a fourth position number change nothing",
       "# head\nv 1 2 3 1\nvn 0 1 0\nv 4 5 6\n# f 9 9 9\nv 7 8 9\ng grp\nf 1 2 3\n", 1, 3, 1, {0, 1, 2},
       {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
      {"a quad with texture coordinates is fanned into two triangles from its first corner",
       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 4/4 1/1 2/2 3/3\n", 2, 4, 2,
       {0, 1, 2, 0, 2, 3}, {0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 1, 0, 1, 1}},
      {"a pentagon by relative indexes: three triangles numbered along the fan",
       "v 0 0 0\nv 2 0 0\nv 3 2 0\nv 1 3 0\nv -1 2 0\nf -5 -4 -3 -2 -1\n", 1, 5, 3, {0, 1, 2, 0, 2, 3, 0, 3, 4},
       {0, 0, 0, 2, 0, 0, 3, 2, 0, 1, 3, 0, -1, 2, 0}, {}},
      {"relative indexes count back from the positions read so far, not from the file's end",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 5 5 5\nf -4 -1 -2\n", 1, 4, 2, {0, 1, 2, 0, 3, 2},
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {}},
      {"a//c corners read as a, normals ignored",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//-1\n", 1, 3, 1, {0, 1, 2},
       {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}},
      {"a/b/c corners read as a/b, a comment after the corners",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\nf 1/2/1 2/1/1 3/2/1 # tri\n", 2, 3, 1, {0, 1, 2},
       {0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0}},
      {"one position with two coordinates becomes two vertices",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 0.5 0.5\nf 1/1 2/2 3/3\nf 1/4 3/3 2/2\n", 2, 4, 2,
       {0, 1, 2, 3, 2, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 1, 0.5f, 0.5f}},
      {"no trailing newline, CRLF line ends, tabs", "v 0 0 0\r\nv\t1 0 0\r\nv 0 1 0\r\nf 1 2 3", 1, 3, 1,
       {0, 1, 2}, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}},
  };
  int n = 0;
  for (const GoodCase &c : cases) {
    SCOPED_TRACE(c.name);
    int ok = 0;
    std::string out;
    trelModel *m = read(write("good" + std::to_string(n++) + ".obj", c.text), &ok, &out);
    EXPECT_EQ(ok, 1) << out;
    EXPECT_EQ(m->dimensions, c.dims);
    EXPECT_EQ(m->numVerts, c.numVerts);
    // Asserted, because the loop below reads as many face entries as the case lists; the vertex
    // count is asserted for the same reason before verts is read.
    ASSERT_EQ(m->numFaces, c.numFaces);
    for (size_t j = 0; j < c.faces.size(); j++) EXPECT_EQ(m->faces[j], c.faces[j]) << "face index " << j;
    ASSERT_EQ(c.verts.size(), 3 * (size_t)m->numVerts);
    for (size_t j = 0; j < c.verts.size(); j++) EXPECT_EQ(m->verts[j], c.verts[j]) << "vertex float " << j;
    // No coordinates expected means no array at all, not an array of zeros.
    if (c.uvs.empty()) {
      EXPECT_EQ(m->UVs, nullptr);
    } else {
      ASSERT_NE(m->UVs, nullptr);
      for (size_t j = 0; j < c.uvs.size(); j++) EXPECT_EQ(m->UVs[j], c.uvs[j]) << "uv float " << j;
    }
    trelFreeModel(m);
  }
}

struct BadCase {
  const char *name;
  // A std::string and not a char pointer, because some cases hold NUL bytes that would cut a C
  // string short.
  std::string text;
  const char *why;  // part of the message
  int line;         // the line the message names; 0: a message about the whole file
};

TEST_F(ObjFiles, MalformedFilesGiveAnEmptyModelAndNameTheFile) {
  const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  const std::string triUv = tri + "vt 0 0\nvt 1 0\nvt 0 1\n";
  const BadCase cases[] = {
      {"malformed position number", "v 0 0 0\nv 1 x 0\nv 0 1 0\nf 1 2 3\n", "malformed number", 2},
      {"number with trailing junk", "v 0 0 0\nv 1 0q 0\nv 0 1 0\nf 1 2 3\n", "malformed number", 2},
      {"position of two numbers runs into the next line", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
       "malformed number", 2},
      {"non-finite number", "v 0 0 0\nv 1 nan 0\nv 0 1 0\nf 1 2 3\n", "malformed number", 2},
      {"malformed texture coordinate", "v 0 0 0\nvt 0 zz\nf 1/1 1/1 1/1\n", "malformed number", 2},
      {"file ends inside a position", "v 0 0 0\nv 1 0", "ends", 2},
      {"index 0", tri + "f 0 1 2\n", "out of range", 4},
      {"index beyond the positions", tri + "f 1 2 4\n", "out of range", 4},
      {"huge index", tri + "f 1 2 99999999999999999999999\n", "out of range", 4},
      {"relative index before the first position", tri + "f -4 -2 -1\n", "relative index out of range", 4},
      {"relative index of a position not yet read", "v 0 0 0\nf -1 -2 -3\nv 1 0 0\nv 0 1 0\n",
       "relative index out of range", 2},
      {"normal index beyond the normals", triUv + "vn 0 0 1\nf 1/1/1 2/2/2 3/3/1\n", "out of range", 8},
      {"a//c corners in a file with texture coordinates", triUv + "vn 0 0 1\nf 1//1 2//1 3//1\n", "without a texture",
       8},
      {"a and a/b corners in different faces", triUv + "f 1/1 2/2 3/3\nf 1 2 3\n", "without a texture", 8},
      {"a/b and a/b/c corners in one face", triUv + "vn 0 0 1\nf 1/1 2/2/1 3/3\n", "mixes", 8},
      {"face of two corners on its line", tri + "f 1 2\nf 1 2 3\n", "fewer than three corners", 4},
      {"empty face line", tri + "f\n", "fewer than three corners", 4},
      {"a corner with junk after the normal", triUv + "vn 0 0 1\nf 1/1/1x 2/2/1 3/3/1\n", "malformed face corner", 8},
      {"texture index beyond the coordinates", triUv + "f 1/1 2/2 3/7\n", "out of range", 7},
      {"texture index without coordinates", tri + "f 1/1 2/2 3/3\n", "without texture coordinates", 4},
      {"plain corners in a file with coordinates", triUv + "f 1 2 3\n", "without a texture index", 7},
      {"mixed corners in one face", triUv + "f 1/1 2 3/3\n", "mixes", 7},
      {"face of two corners at the end", tri + "f 1 2", "ends inside a face", 4},
      {"face with a word corner", tri + "f 1 two 3\n", "malformed face corner", 4},
      {"face that the counting pass did not see", "v 0 0 0\nv 1 0 0\nv 0 1 0 f 1 2 3\n", "beyond the counted", 3},
      {"an empty file", "", "the file is empty", 0},
      {"a binary file", std::string("\x7f" "ELF\x02\x01\x01\0\0\0v 0 0 0\n", 14) + tri + "f 1 2 3\n", "not a text file", 0},
      {"text with a stray NUL byte", tri + std::string("f 1 2 3\0\n", 9), "not a text file", 0},
      {"positions without faces", "v 0 0 0\nv 1 0 0\n", "no faces", 0},
      {"only comments and blank lines", "# nothing\n\n  \n", "no faces", 0},
  };
  int n = 0;
  for (const BadCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write("bad" + std::to_string(n++) + ".obj", c.text);
    // Starts at 1, so the 0 expected below has to come from the reader.
    int ok = 1;
    std::string out;
    trelModel *m = read(path, &ok, &out);
    EXPECT_EQ(ok, 0);
    EXPECT_NE(out.find("'" + path + "'"), std::string::npos) << out;
    EXPECT_NE(out.find(c.why), std::string::npos) << out;
    if (c.line > 0) EXPECT_NE(out.find("' line " + std::to_string(c.line) + ":"), std::string::npos) << out;
    else EXPECT_NE(out.find("'" + path + "': "), std::string::npos) << out;
    expectEmpty(m);
    trelFreeModel(m);
  }
}

// A folder or a FIFO under a model's name is refused by name, and the FIFO is never waited on.
TEST_F(ObjFiles, WhatIsNotARegularFileGivesAnEmptyModel) {
  ASSERT_EQ(mkdir((dir + "/folder.obj").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.obj").c_str(), 0600), 0);
  // Opening a FIFO for reading blocks until a writer appears, and there is none. If the reader did
  // that, the alarm's signal would end the process after 20 seconds instead of letting the run
  // hang.
  alarm(20);
  for (const char *name : {"/folder.obj", "/fifo.obj"}) {
    std::string path = dir + name;
    SCOPED_TRACE(path);
    int ok = 1;
    std::string out;
    trelModel *m = read(path, &ok, &out);
    EXPECT_EQ(ok, 0);
    EXPECT_NE(out.find("'" + path + "': not a regular file"), std::string::npos) << out;
    expectEmpty(m);
    trelFreeModel(m);
  }
  // Cancels the pending alarm, which would otherwise end the process during a later test.
  alarm(0);
}

// Goes through trelMakeModel, which also takes the texture: the number passed in must survive
// although no geometry was read.
TEST_F(ObjFiles, MissingFileGivesAnEmptyModelWithTheTextureKept) {
  std::string path = dir + "/nothing.obj";
  testing::internal::CaptureStdout();
  trelModel *m = trelMakeModel(path.c_str(), 7u);
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("cannot open '" + path + "'"), std::string::npos) << out;
  expectEmpty(m);
  EXPECT_EQ(m->tex, 7u);
  trelFreeModel(m);
}

TEST_F(ObjFiles, OverlongTokensAndLinesAreSplitNotOverrun) {
  // The long runs hold only x, n or o, so no piece of a split token can pass for a v, vt, vn or f
  // keyword. The triangle around them must come through unchanged.
  std::string text = "#" + std::string(5000, 'x') + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
  text += "g " + std::string(300, 'n') + "\n" + std::string(400, 'o') + "\nf 1 2 3\n";
  int ok = 0;
  std::string out;
  trelModel *m = read(write("long.obj", text), &ok, &out);
  EXPECT_EQ(ok, 1) << out;
  EXPECT_EQ(m->numFaces, 1u);
  EXPECT_EQ(m->numVerts, 3u);
  trelFreeModel(m);
}

// The record the first-use rule gives for a file of triangles of "a" or "a/b" corners: each corner takes the
// vertex of the nearest earlier equal corner, searching back, or the next new one. Computed here from the
// corner order with the plain quadratic search, independently of the reader.
struct RefModel {
  unsigned int dims = 1;
  std::vector<unsigned int> faces;
  std::vector<float> verts, uvs;
};
// Reads one record per line with sscanf, so it suits only files whose faces are triangles of a or
// a/b corners with positive indexes. A file that cannot be opened gives an empty record.
RefModel referenceRecord(const std::string &path) {
  RefModel ref;
  std::vector<float> pos, tex;
  std::vector<std::pair<unsigned int, unsigned int>> corners;
  FILE *f = fopen(path.c_str(), "rb");
  char line[512];
  while (f && fgets(line, sizeof line, f)) {
    float a = 0, b = 0, c = 0;
    unsigned int p[3] = {}, t[3] = {};
    // A vt or vn line fails this pattern at its second letter and is not taken for a position.
    if (sscanf(line, "v %f %f %f", &a, &b, &c) == 3) {
      pos.insert(pos.end(), {a, b, c});
    } else if (sscanf(line, "vt %f %f", &a, &b) == 2) {
      tex.insert(tex.end(), {a, b});
    } else if (sscanf(line, "f %u/%u %u/%u %u/%u", &p[0], &t[0], &p[1], &t[1], &p[2], &t[2]) == 6 ||
               sscanf(line, "f %u %u %u", &p[0], &p[1], &p[2]) == 3) {
      // Corners become zero-based. A plain corner has no texture index and gets 0 as a
      // placeholder, which is not compared when dims is 1.
      for (int k = 0; k < 3; k++) corners.push_back({p[k] - 1, t[k] ? t[k] - 1 : 0});
    }
  }
  if (f) fclose(f);
  ref.dims = tex.empty() ? 1 : 2;
  for (size_t j = 0; j < corners.size(); j++) {
    size_t k = j;
    bool same = false;
    // Steps back until an equal corner is found; if none is, k ends at 0 with same still false.
    // For corners 3 1 2 2 1 3, the fourth finds the third and takes its vertex 2, giving faces 0 1
    // 2 2 1 3.
    while (k > 0 && !same) {
      k--;
      same = corners[k].first == corners[j].first && (ref.dims == 1 || corners[k].second == corners[j].second);
    }
    if (same) {
      ref.faces.push_back(ref.faces[k]);
      continue;
    }
    // The new number is the count of vertices stored so far, so it has to be taken before the
    // position is appended.
    ref.faces.push_back((unsigned int)(ref.verts.size() / 3));
    ref.verts.insert(ref.verts.end(), pos.begin() + 3 * corners[j].first, pos.begin() + 3 * corners[j].first + 3);
    if (ref.dims == 2)
      ref.uvs.insert(ref.uvs.end(), tex.begin() + 2 * corners[j].second, tex.begin() + 2 * corners[j].second + 2);
  }
  return ref;
}

// The character's bone table is keyed by vertex number: the shipped models must read exactly as before.
TEST(ShippedModels, ReadToTheRecordOfTheFirstUseRule) {
  const char *files[] = {"PSS1.obj", "tree2UV.obj", "Girl1.obj", "wall1.obj", "icosphere.obj", "furnaceUv.obj"};
  for (const char *file : files) {
    SCOPED_TRACE(file);
    std::string path = std::string(VIZ_SOURCE_DIR) + "/res/model/" + file;
    RefModel ref = referenceRecord(path);
    // An unreadable file, or one whose faces fit neither pattern, leaves the reference empty; the
    // test stops here.
    ASSERT_GT(ref.faces.size(), 0u);
    trelModel *m = trelInitModel();
    ASSERT_EQ(trelReadModel(path.c_str(), m), 1);
    EXPECT_EQ(m->dimensions, ref.dims);
    // Both sizes are asserted first, because the comparisons below copy ranges out of the model's
    // arrays using the reference's lengths.
    ASSERT_EQ(3 * (size_t)m->numFaces, ref.faces.size());
    ASSERT_EQ(3 * (size_t)m->numVerts, ref.verts.size());
    // Equality of the whole list checks the numbering as well as the shape: the same triangles
    // with their vertices in another order would fail.
    EXPECT_EQ(std::vector<unsigned int>(m->faces, m->faces + ref.faces.size()), ref.faces);
    EXPECT_EQ(std::vector<float>(m->verts, m->verts + ref.verts.size()), ref.verts);
    if (ref.dims == 2) {
      ASSERT_NE(m->UVs, nullptr);
      EXPECT_EQ(std::vector<float>(m->UVs, m->UVs + ref.uvs.size()), ref.uvs);
    }
    trelFreeModel(m);
  }
}

// Random damage to a good file: every outcome is either a consistent model or an empty one.
TEST_F(ObjFiles, MutatedFilesNeverGiveAnInconsistentModel) {
  // Contains positions, coordinates, two triangles and a quad, so that small edits can reach each
  // of these paths in the reader.
  const std::string base =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n"
      "f 4/4 3/3 2/2 1/1\n";
  const char alphabet[] = "0123456789/ -\n.vtfe#x+";
  // A fixed seed makes every run try the same 400 files, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; round++) {
    std::string text = base;
    int edits = 1 + (int)(rng() % 4);
    for (int e = 0; e < edits; e++) {
      // At most four characters are erased from a much longer text, so the size never reaches 0
      // and the remainder is defined.
      size_t at = rng() % text.size();
      // The - 1 leaves out the literal's terminating NUL.
      char ch = alphabet[rng() % (sizeof alphabet - 1)];
      switch (rng() % 3) {
        case 0: text[at] = ch; break;
        case 1: text.insert(at, 1, ch); break;
        default: text.erase(at, 1); break;
      }
    }
    int ok = 0;
    std::string out;
    trelModel *m = read(write("mut" + std::to_string(round) + ".obj", text), &ok, &out);
    // An edit may leave the file valid, so either result is accepted. After success each face
    // index must name an existing vertex; after failure the model must be empty and something must
    // have been printed.
    if (ok) {
      for (unsigned int j = 0; j < 3 * m->numFaces; j++) ASSERT_LT(m->faces[j], m->numVerts) << text;
      // Two dimensions and a coordinate array go together; a model without vertices is allowed to
      // have no array.
      ASSERT_EQ(m->dimensions == 2, m->UVs != nullptr || m->numVerts == 0) << text;
    } else {
      expectEmpty(m);
      ASSERT_FALSE(out.empty());
    }
    trelFreeModel(m);
  }
}

}  // namespace
