// editing_split_test: long edges cut at their midpoints, on one side, on both sides and across a chunk border.
#include "editing_util.h"

namespace {

struct SplitRun {
  ArrayList *eVerts;
  // Edges cut from one side while the face across is still whole. An edge leaves when the other
  // face is cut too, or when completeTodoEdges runs.
  ArrayList *todo;
  // Midpoints made by the cuts, kept apart until registerNewVerts so that a pass over eVerts does
  // not meet them.
  ArrayList *newVerts;
};

SplitRun splitStart() {
  return SplitRun{initArrayList(10, sizeof(editVert), 10), initArrayList(10, sizeof(todoEdge), 10),
                  initArrayList(10, sizeof(newVert), 10)};
}

// eVerts needs edFreeEditList because its entries point to face lists of their own. The chunks are
// not part of the run, so each test frees them itself.
void splitEnd(SplitRun *r) {
  edFreeEditList(r->eVerts);
  freeArrayList(r->todo);
  freeArrayList(r->newVerts);
}

// The list stores the entry by value (its element size is sizeof(editVert)), so the local ev may
// go out of scope.
void addEntry(SplitRun *r, trelTerrain **terArray, int slot, int vert) {
  editVert ev = edEntry(terArray, slot, vert, 0.0f);
  arrayListAddEnd(r->eVerts, &ev);
}

void checkAll(SplitRun *r, trelTerrain **terArray) {
  // The count can be taken once: checkLengthVert is not handed eVerts, so the list cannot grow
  // during the loop.
  int n = arrayListGetLength(r->eVerts);
  for (int i = 0; i < n; i++) {
    checkLengthVert((editVert *)arrayListDataPointer(r->eVerts, i), terArray, r->todo, r->newVerts);
  }
}

// Number of faces of the chunk that have both vertices as corners.
int facesOnEdge(trelTerrain *ter, int v0, int v1) {
  // Corner order is ignored, so both windings count: 2 for an inner edge, 1 for a rim edge, 0 once
  // the edge has been cut.
  int n = 0;
  for (int f = 0; f < ter->numFaces; f++) {
    EdTri t = edFace(ter, f);
    bool h0 = t[0] == v0 || t[1] == v0 || t[2] == v0;
    bool h1 = t[0] == v1 || t[1] == v1 || t[2] == v1;
    n += (h0 && h1) ? 1 : 0;
  }
  return n;
}

// The y part of (p1 - p0) x (p2 - p0): twice the face's area seen from above, positive for the
// winding these meshes use. For (0, 0), (3, 5.196), (6, 0) in x and z it is 5.196 * 6 - 3 * 0 =
// 31.2; swapping two corners flips the sign.
float faceNormalY(trelTerrain *ter, int f) {
  EdTri t = edFace(ter, f);
  EdPos p0 = edVert(ter, t[0]), p1 = edVert(ter, t[1]), p2 = edVert(ter, t[2]);
  float vx = p1[0] - p0[0], vz = p1[2] - p0[2], ux = p2[0] - p0[0], uz = p2[2] - p0[2];
  return vz * ux - vx * uz;
}

// Rhombus of two faces sharing the 6-long edge 0-1; every other edge is 3.6 long.
std::vector<EdPos> rhombusVerts() { return {{0, 0, 0}, {6, 0, 0}, {3, 0, 2}, {3, 0, -2}}; }
// The faces run along 0-1 in opposite directions (1 to 0, then 0 to 1), which gives both the same
// upward winding.
std::vector<EdTri> rhombusFaces() { return {{0, 2, 1}, {0, 1, 3}}; }

}  // namespace

// The triangle is equilateral with side 6, so all three edges are over the limit and each half is
// 3 long. The middle face takes over record 0 and the three corner faces are appended.
TEST(EditingSplit, ThreeLongEdgesMakeFourFacesWithTheMiddleOneInPlace) {
  trelTerrain *ter = edMakeChunk(0, 0, {{0, 0, 0}, {3, 0, 5.196152f}, {6, 0, 0}}, {{0, 1, 2}});
  trelTerrain *terArray[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  SplitRun r = splitStart();
  addEntry(&r, terArray, 0, 0);
  checkAll(&r, terArray);
  ASSERT_EQ(ter->numFaces, 4);
  ASSERT_EQ(ter->numVerts, 6);
  ASSERT_EQ(arrayListGetLength(ter->faces), 4);
  // m01 = 3, m02 = 4, m12 = 5 in the order the long edges are met.
  EXPECT_EQ(edFace(ter, 0), (EdTri{3, 5, 4}));
  EXPECT_EQ(edFace(ter, 1), (EdTri{0, 3, 4}));
  EXPECT_EQ(edFace(ter, 2), (EdTri{1, 5, 3}));
  EXPECT_EQ(edFace(ter, 3), (EdTri{2, 4, 5}));
  for (int f = 0; f < 4; f++) {
    EdTri t = edFace(ter, f);
    for (int e = 0; e < 3; e++) {
      EXPECT_NEAR(edDist(edVert(ter, t[e]), edVert(ter, t[(e + 1) % 3])), 3.0f, 1e-4f);
    }
    EXPECT_GT(faceNormalY(ter, f), 0.0f) << "face " << f << " lost its winding";
  }
  for (int v = 3; v < 6; v++) {
    EXPECT_EQ(getTerVert(ter, v)->texi, 1);
    EXPECT_EQ(getTerVert(ter, v)->exists, 1);
  }
  EXPECT_EQ(arrayListGetLength(r.todo), 3);  // nothing across: the rim edges stay pending
  // With no neighbour loaded there is no far face to cut, yet the pending list must still be
  // emptied and the mesh left as it is.
  completeTodoEdges(terArray, r.todo, r.newVerts);
  EXPECT_EQ(arrayListGetLength(r.todo), 0);
  EXPECT_EQ(ter->numFaces, 4);
  registerNewVerts(r.eVerts, terArray, r.newVerts);
  // The entry added at the start plus the three midpoints.
  EXPECT_EQ(arrayListGetLength(r.eVerts), 4);
  editVert *m = (editVert *)arrayListDataPointer(r.eVerts, 1);
  EXPECT_EQ(m->chunkIs[0], 0);
  EXPECT_EQ(m->chunkIs[1], -1);
  // Registration fills in the copies but builds no face list for the new entry.
  EXPECT_EQ(m->faceList, nullptr);
  splitEnd(&r);
  freeTerrain(ter);
}

// Which one-long-edge and two-long-edge cases rebuild the face as the table says, keeping the winding.
TEST(EditingSplit, FaceRebuildTableKeepsWindingAndCorners) {
  struct Case {
    const char *name;
    std::vector<EdPos> verts;  // a, b, c: a is the entry
    size_t faces;
    EdTri first;               // face 0 afterwards; midpoints are numbered from 3 in edge order
  };
  // Edge 0 is a-b, edge 1 is a-c and edge 2 is b-c. Each long edge adds one face. In "edges 0 and
  // 2", a-b and b-c are both 5.85 long and a-c is 4, so a-b gets midpoint 3, b-c gets 4, and face
  // 0 becomes {3, 4, 2}.
  std::vector<Case> cases = {
      {"edge 0 only", {{0, 0, 0}, {0, 0, 6}, {2, 0, 3}}, 2, {3, 1, 2}},
      {"edge 1 only", {{0, 0, 0}, {-2, 0, 3}, {0, 0, 6}}, 2, {3, 1, 2}},
      {"edge 2 only", {{0, 0, 0}, {3.5f, 0, 3}, {3.5f, 0, -3}}, 2, {0, 3, 2}},
      {"edges 0 and 1", {{0, 0, 0}, {5.5f, 0, 2}, {5.5f, 0, -2}}, 3, {4, 1, 2}},
      {"edges 0 and 2", {{0, 0, 0}, {2, 0, 5.5f}, {4, 0, 0}}, 3, {3, 4, 2}},
      {"edges 1 and 2", {{0, 0, 0}, {-4, 0, 0}, {-2, 0, 5.5f}}, 3, {3, 4, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    trelTerrain *ter = edMakeChunk(0, 0, c.verts, {{0, 1, 2}});
    // The starting face must wind upward, or the winding checks after the cut would prove nothing.
    ASSERT_GT(faceNormalY(ter, 0), 0.0f);
    trelTerrain *terArray[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    SplitRun r = splitStart();
    addEntry(&r, terArray, 0, 0);
    checkAll(&r, terArray);
    EXPECT_EQ((size_t)ter->numFaces, c.faces);
    EXPECT_EQ(edFace(ter, 0), c.first);
    for (int f = 0; f < ter->numFaces; f++) {
      EXPECT_GT(faceNormalY(ter, f), 0.0f) << "face " << f;
      EdTri t = edFace(ter, f);
      EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
    }
    splitEnd(&r);
    freeTerrain(ter);
  }
}

// Edges 0-1 and 0-2 are both exactly 5 long (3-4-5 for the second), and whole-number coordinates
// keep rounding from tipping the comparison. An edge has to be longer than splitEdge to be cut.
TEST(EditingSplit, EdgesOfExactlySplitEdgeStay) {
  trelTerrain *ter = edMakeChunk(0, 0, {{0, 0, 0}, {0, 0, 5}, {4, 0, 3}}, {{0, 1, 2}});
  trelTerrain *terArray[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  SplitRun r = splitStart();
  addEntry(&r, terArray, 0, 0);
  testing::internal::CaptureStdout();
  // lengthDebug is a global, so it is switched on for this pass only and reset before other tests
  // run.
  lengthDebug = 1;
  checkAll(&r, terArray);
  lengthDebug = 0;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ter->numFaces, 1);
  EXPECT_EQ(ter->numVerts, 3);
  // This line shows that the face was examined and found normal, not merely passed over.
  EXPECT_NE(out.find("normalFace c (0) v (0, 1, 2) (0)\n"), std::string::npos);
  splitEnd(&r);
  freeTerrain(ter);
}

// Vertex 2 lies on face 0 alone, so the first pass cuts 0-1 at new vertex 4 and leaves the edge
// pending. The pass for vertex 3 must find that pending edge and reuse vertex 4; a second midpoint
// would make numVerts 6.
TEST(EditingSplit, SharedLongEdgeIsCutOnceWhenBothFacesHoldEditVertices) {
  trelTerrain *ter = edMakeChunk(0, 0, rhombusVerts(), rhombusFaces());
  trelTerrain *terArray[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  SplitRun r = splitStart();
  addEntry(&r, terArray, 0, 2);
  checkAll(&r, terArray);
  EXPECT_EQ(arrayListGetLength(r.todo), 1);
  addEntry(&r, terArray, 0, 3);
  // Just the new entry is checked, since entry 0 has already had its pass.
  checkLengthVert((editVert *)arrayListDataPointer(r.eVerts, 1), terArray, r.todo, r.newVerts);
  EXPECT_EQ(arrayListGetLength(r.todo), 0);
  EXPECT_EQ(ter->numVerts, 5);
  EXPECT_EQ(ter->numFaces, 4);
  EXPECT_EQ(facesOnEdge(ter, 0, 4), 2);
  EXPECT_EQ(facesOnEdge(ter, 4, 1), 2);
  EXPECT_EQ(facesOnEdge(ter, 0, 1), 0);
  splitEnd(&r);
  freeTerrain(ter);
}

// Only vertex 2 is selected: the face across the long edge holds no edit vertex. Left alone it keeps the
// whole edge (a T-junction the gap report shows); completing the pending edge cuts it with the same midpoint.
TEST(EditingSplit, PendingEdgeIsCompletedOnTheFarSide) {
  trelTerrain *ter = edMakeChunk(0, 0, rhombusVerts(), rhombusFaces());
  trelTerrain *terArray[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  testing::internal::CaptureStdout();
  totalEdgeCheck(terArray);
  std::string before = testing::internal::GetCapturedStdout();
  EXPECT_EQ(edCountLines(before, "\tGAP"), 4);  // the four rim edges of the lone chunk

  SplitRun r = splitStart();
  addEntry(&r, terArray, 0, 2);
  checkAll(&r, terArray);
  ASSERT_EQ(arrayListGetLength(r.todo), 1);
  testing::internal::CaptureStdout();
  totalEdgeCheck(terArray);
  std::string oneSided = testing::internal::GetCapturedStdout();
  EXPECT_EQ(edCountLines(oneSided, "\tGAP"), 4 + 3) << oneSided;  // two half edges and the whole edge
  EXPECT_EQ(edCountLines(oneSided, "BUG: adj face not found"), 4 + 3);

  completeTodoEdges(terArray, r.todo, r.newVerts);
  EXPECT_EQ(arrayListGetLength(r.todo), 0);
  EXPECT_EQ(ter->numVerts, 5);
  EXPECT_EQ(ter->numFaces, 4);
  EXPECT_EQ(facesOnEdge(ter, 0, 4), 2);
  EXPECT_EQ(facesOnEdge(ter, 4, 1), 2);
  testing::internal::CaptureStdout();
  totalEdgeCheck(terArray);
  std::string after = testing::internal::GetCapturedStdout();
  EXPECT_EQ(edCountLines(after, "\tGAP"), 4) << after;
  registerNewVerts(r.eVerts, terArray, r.newVerts);
  // One midpoint serves both faces, so it is registered once beside the original entry.
  EXPECT_EQ(arrayListGetLength(r.eVerts), 2);
  splitEnd(&r);
  freeTerrain(ter);
}

TEST(EditingSplit, MidpointsReuseTheLowestRetiredRecords) {
  std::vector<EdPos> verts = {{0, 0, 0}, {3, 0, 5.196152f}, {6, 0, 0}, {50, 0, 50}, {60, 0, 50}};
  trelTerrain *ter = edMakeChunk(0, 0, verts, {{0, 1, 2}});
  // Retired in the order 4, 3, so reuse by lowest index can be told apart from reuse of the latest
  // one retired.
  getTerVert(ter, 4)->exists = 0;
  getTerVert(ter, 3)->exists = 0;
  trelTerrain *terArray[7] = {ter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  SplitRun r = splitStart();
  addEntry(&r, terArray, 0, 0);
  checkAll(&r, terArray);
  EXPECT_EQ(ter->numVerts, 6);  // 3 and 4 reused, one appended
  EXPECT_EQ(edFace(ter, 0), (EdTri{3, 5, 4}));
  EXPECT_NEAR(edDist(edVert(ter, 3), EdPos{1.5f, 0, 2.598076f}), 0.0f, 1e-4f);
  splitEnd(&r);
  freeTerrain(ter);
}

// A 6-long edge on the side between chunk (0, 0) and slot 3's chunk (1, 0).
struct BorderPair {
  trelTerrain *centre;
  trelTerrain *east;
  trelTerrain *terArray[7];
};

// The shared edge from a to b is sqrt(3 * 3 + 5.196 * 5.196) = 6 long and the other edges are
// under 4, so it is the one edge to be cut.
BorderPair borderPair() {
  float ox = 0.0f, oz = 0.0f;
  terToWorldNew(1, 0, &ox, &oz, 18.0f);
  EdPos a = {15.0f, 0, 5.196152f}, b = {12.0f, 0, 10.392305f};
  BorderPair p;
  p.centre = edMakeChunk(0, 0, {a, {13, 0, 7}, b}, {{0, 1, 2}});
  // The same two border points in the frame of chunk (1, 0): subtracting the chunk's offset makes
  // the copies coincide once both are seen in one frame.
  p.east = edMakeChunk(1, 0, {{a[0] - ox, 0, a[2] - oz}, {b[0] - ox, 0, b[2] - oz}, {15 - ox, 0, 9 - oz}},
                       {{0, 1, 2}});
  for (int i = 0; i < 7; i++) {
    // p starts uninitialised, and a slot without a chunk must be null.
    p.terArray[i] = nullptr;
  }
  p.terArray[0] = p.centre;
  p.terArray[3] = p.east;
  return p;
}

TEST(EditingSplit, BorderEdgeGetsAMidpointInEachChunkJoinedIntoOneEntry) {
  BorderPair p = borderPair();
  SplitRun r = splitStart();
  addEntry(&r, p.terArray, 0, 0);
  editVert *a = (editVert *)arrayListDataPointer(r.eVerts, 0);
  // Vertex a must be known in both chunks, because that is what lets one pass reach the faces on
  // both sides of the border.
  ASSERT_EQ(a->chunkIs[1], 3);
  checkAll(&r, p.terArray);
  EXPECT_EQ(p.centre->numVerts, 4);
  EXPECT_EQ(p.east->numVerts, 4);
  // Both sides are already cut, so completing must add no further midpoint to either chunk.
  completeTodoEdges(p.terArray, r.todo, r.newVerts);
  EXPECT_EQ(p.centre->numVerts, 4);
  EXPECT_EQ(p.east->numVerts, 4);
  registerNewVerts(r.eVerts, p.terArray, r.newVerts);
  // Each chunk has its own midpoint record, but the two lie at one place and must share a single
  // entry, or later edits could pull the border apart.
  ASSERT_EQ(arrayListGetLength(r.eVerts), 2);
  editVert *m = (editVert *)arrayListDataPointer(r.eVerts, 1);
  EXPECT_EQ(m->chunkIs[0], 0);
  EXPECT_EQ(m->vertIs[0], 3);
  EXPECT_EQ(m->chunkIs[1], 3);
  EXPECT_EQ(m->vertIs[1], 3);
  EXPECT_EQ(m->chunkIs[2], -1);
  splitEnd(&r);
  freeTerrain(p.centre);
  freeTerrain(p.east);
}

TEST(EditingSplit, BorderEdgeCutOnOneSideIsCompletedInTheNeighbour) {
  BorderPair p = borderPair();
  SplitRun r = splitStart();
  addEntry(&r, p.terArray, 0, 1);  // the inner corner: only the centre chunk's face holds it
  checkAll(&r, p.terArray);
  // The pass stays in the centre chunk; the neighbour's face is still whole until the pending edge
  // is completed.
  EXPECT_EQ(p.east->numFaces, 1);
  completeTodoEdges(p.terArray, r.todo, r.newVerts);
  EXPECT_EQ(arrayListGetLength(r.todo), 0);
  EXPECT_EQ(p.east->numFaces, 2);
  EXPECT_EQ(p.east->numVerts, 4);
  registerNewVerts(r.eVerts, p.terArray, r.newVerts);
  ASSERT_EQ(arrayListGetLength(r.eVerts), 2);
  editVert *m = (editVert *)arrayListDataPointer(r.eVerts, 1);
  EXPECT_EQ(m->chunkIs[1], 3);
  EXPECT_EQ(m->vertIs[1], 3);
  // In the east chunk 0 and 1 are the ends of the border edge and 3 is its midpoint, so each half
  // lies on one face there: 1 + 1.
  EXPECT_EQ(facesOnEdge(p.east, 0, 3) + facesOnEdge(p.east, 3, 1), 2);
  splitEnd(&r);
  freeTerrain(p.centre);
  freeTerrain(p.east);
}
