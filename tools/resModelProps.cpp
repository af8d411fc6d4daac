// resModelProps: the tree, the wall, the furnace and the debug icosphere, with their textures.
#include <cmath>
#include <map>
#include <utility>

#include "resModels.h"

static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Both noises run far denser across than up (40 against 3, 160 against 40), which stretches them
// into vertical streaks. The coarse one picks the colour and the fine one varies brightness from
// 0.8 to 1.1.
static resColor bark(float wx, float wy) {
  float ridges = resNoise(wx * 40, wy * 3, 1 << 20, 401);
  float fine = resNoise(wx * 160, wy * 40, 1 << 20, 402);
  resColor c = resMix(resRgb(0.22f, 0.14f, 0.08f), resRgb(0.45f, 0.31f, 0.19f), ridges);
  return resScale(c, 0.8f + 0.3f * fine);
}

// Needles along a tier's cone: v runs from the underside (0) over the rim (1/3) to the tip (1).
static resColor needles(float u, float v) {
  float streak = resNoise(u * 90, v * 10, 1 << 20, 411);
  float fleck = resNoise(u * 300, v * 60, 1 << 20, 412);
  resColor c = resMix(resRgb(0.07f, 0.24f, 0.10f), resRgb(0.20f, 0.46f, 0.18f), streak);
  c = resScale(c, 0.8f + 0.35f * fleck);
  // The factor climbs from 0.5 at the inner edge of the underside to 0.9 at the rim, then jumps to
  // full brightness on the upper side.
  if (v < 0.33f) c = resScale(c, 0.5f + 0.4f * v / 0.33f);  // the underside lies in shade
  return c;
}

resModelOut resMakeTree(void) {
  resModelOut out;
  out.tex = resImageMake(256, 256, 3);
  resImage &t = out.tex;
  // The two rectangles cover the whole image between them, so no background fill is needed. Both
  // are painted as a 1 by 1 face, which makes the painters' arguments plain fractions of the
  // rectangle.
  resPxRect barkR = {0, 0, 64, 256}, needleR = {64, 0, 256, 256};
  resPaintRect(t, barkR, 1.0f, 1.0f, bark);
  resPaintRect(t, needleR, 1.0f, 1.0f, needles);

  resMesh &m = out.mesh;
  std::vector<resRing> trunk = {resRingAt(0, 0.0f, 0, 0.12f, 0.12f), resRingAt(0, 0.12f, 0, 0.085f, 0.085f),
                                resRingAt(0, 1.0f, 0, 0.06f, 0.06f), resRingAt(0, 2.1f, 0, 0.015f, 0.015f)};
  trunk[0].wobble = 0.25f;  // root flare
  trunk[0].lobes = 5;
  resMeshLoft(m, trunk, 10, resUvOf(t, barkR), true, true);
  resUvRect uvN = resUvOf(t, needleR);
  const int tiers = 5;
  for (int i = 0; i < tiers; i++) {
    // Each tier starts below the tip of the one before it, so no bare trunk shows between them.
    // Tier 0 spans 0.42 to 1.20 with radius 0.78, tier 1 starts at 0.78, and tier 4 spans 1.86 to
    // 2.40 with radius 0.26.
    float yb = 0.42f + 0.36f * i, yt = yb + 0.78f - 0.06f * i, r = 0.78f - 0.13f * i;
    float turn = 0.3f * i;  // each tier's lobes sit between the ones below
    // The rings go from inside the hollow underside out to the rim, then up to the tip. The
    // needles painter shades by that order, so reordering the rings would move the shadow.
    std::vector<resRing> cone = {resRingAt(std::sin(turn) * 0.001f, yb + 0.14f, 0, r * 0.2f, r * 0.2f),
                                 resRingAt(0, yb, 0, r, r), resRingAt(0, yb + (yt - yb) * 0.3f, 0, r * 0.68f, r * 0.68f),
                                 resRingAt(0, yt, 0, 0.01f, 0.01f)};
    cone[1].wobble = 0.13f;
    // The rim and the ring above it share one lobe count so that their bulges line up; the count
    // alternates between 9 and 10 from tier to tier.
    cone[1].lobes = 9 + i % 2;
    cone[2].wobble = 0.08f;
    cone[2].lobes = 9 + i % 2;
    resMeshLoft(m, cone, 27, uvN, true, false);
  }
  return out;
}

// Dressed stone blocks, measured in world units on the face they cover.
static resColor stoneBlocks(float wx, float wy, float bw, float bh, resColor tint, int seed) {
  int id = 0;
  float inside = resBricks(wx, wy, bw, bh, 0.04f, &id);
  // Hashing the block's id gives one tone to the whole block, from 0.82 up to 1.12, while the
  // grain below varies within it.
  float tone = 0.82f + 0.3f * resHashUnit(id, seed, 501);
  float grain = resFbm(wx * 9, wy * 9, 1 << 20, 3, seed + 1);
  resColor stone = resScale(tint, tone * (0.85f + 0.25f * grain));
  resColor mortar = resScale(tint, 0.55f);
  return resMix(mortar, stone, inside);
}

static resColor wallStone(float wx, float wy) {
  return stoneBlocks(wx, wy, 0.6f, 0.3f, resRgb(0.62f, 0.59f, 0.54f), 7);
}

static resColor wallSlab(float wx, float wy) {
  return stoneBlocks(wx, wy, 0.8f, 0.4f, resRgb(0.55f, 0.53f, 0.50f), 8);
}

resModelOut resMakeWall(void) {
  resModelOut out;
  out.tex = resImageMake(512, 512, 3);
  resImage &t = out.tex;
  // These sizes feed both the painted rectangles and the boxes. Change them here only, or the
  // blocks on the texture stretch on the mesh.
  const float len = 8.0f, height = 2.4f, thick = 0.8f, mw = 0.9f, mh = 0.6f;
  // The rectangles leave gaps, such as columns 64 to 79 beside the end face. Filling them with a
  // stone tone keeps texture filtering from pulling in a foreign colour.
  resFill(t, resRgb(0.55f, 0.53f, 0.49f));
  resPxRect front = {0, 0, 512, 192}, top = {0, 192, 512, 256}, end = {0, 256, 64, 448};
  resPxRect mFront = {80, 256, 152, 304}, mSide = {160, 256, 224, 304}, mTop = {240, 256, 312, 320};
  resPaintRect(t, front, len, height, wallStone);
  resPaintRect(t, top, len, thick, wallSlab);
  resPaintRect(t, end, thick, height, wallStone);
  resPaintRect(t, mFront, mw, mh, wallStone);
  resPaintRect(t, mSide, thick, mh, wallStone);
  resPaintRect(t, mTop, mw, thick, wallSlab);

  resMesh &m = out.mesh;
  resUvRect f = resUvOf(t, front), tp = resUvOf(t, top), e = resUvOf(t, end);
  float lo[3] = {-len / 2, 0, -thick / 2}, hi[3] = {len / 2, height, thick / 2};
  // Slots go in pairs: the long faces, the ends, then top and bottom. Each pair shares a rectangle
  // painted at that face's size.
  resUvRect body[6] = {f, f, e, e, tp, tp};
  resMeshBox(m, lo, hi, body);
  resUvRect mf = resUvOf(t, mFront), ms = resUvOf(t, mSide), mt = resUvOf(t, mTop);
  resUvRect merlon[6] = {mf, mf, ms, ms, mt, mt};
  for (int i = 0; i < 5; i++) {  // battlements along the top
    // The first and last merlons sit flush with the wall's ends: centres run from -3.55 to 3.55 in
    // steps of 1.775, leaving gaps of 0.875 between merlons 0.9 wide.
    float cx = -len / 2 + mw / 2 + i * (len - mw) / 4;
    float mlo[3] = {cx - mw / 2, height, -thick / 2}, mhi[3] = {cx + mw / 2, height + mh, thick / 2};
    resMeshBox(m, mlo, mhi, merlon);
  }
  return out;
}

// Shared by the front's painter, which centres the arch on half the width, and by the maker, which
// sizes the box.
static const float kFurnW = 1.8f, kFurnH = 1.5f;

static resColor furnaceSide(float wx, float wy) {
  return stoneBlocks(wx, wy, 0.3f, 0.15f, resRgb(0.50f, 0.48f, 0.46f), 21);
}

// The front: stone with an arched mouth, fire glowing inside it.
static resColor furnaceFront(float wx, float wy) {
  float cx = kFurnW / 2, halfW = 0.4f, base = 0.18f, spring = 0.6f;
  float dx = wx - cx;
  // A half circle on top of straight sides: the opening is 1.0 high in the middle and 0.6 at its
  // edges. The fmax keeps the root's argument from going negative for columns outside the mouth.
  float archTop = spring + std::sqrt(std::fmax(0.0f, halfW * halfW - dx * dx));
  bool inMouth = std::fabs(dx) < halfW && wy > base && wy < archTop;
  float rim = 0.07f;
  // This is the mouth's outline grown by the rim on every side, so it contains the mouth too.
  // Testing the mouth first leaves only the band around it.
  bool inRim = std::fabs(dx) < halfW + rim && wy > base - rim &&
               wy < spring + std::sqrt(std::fmax(0.0f, (halfW + rim) * (halfW + rim) - dx * dx));
  if (inMouth) {
    float h = (wy - base) / (archTop - base + 1e-4f);
    float flame = resFbm(wx * 6, wy * 3 - 0.0f, 1 << 20, 4, 31);
    // Heat falls with height and the noise makes the edge ragged. With flame at 0.5 it is 1 at the
    // base, 0.4 halfway up and 0 at the arch, where only soot is left.
    float heat = clamp01(1.2f - 1.6f * h + 0.9f * (flame - 0.5f));
    resColor soot = resRgb(0.06f, 0.04f, 0.03f);
    resColor fire = resMix(resRgb(0.85f, 0.25f, 0.05f), resRgb(1.0f, 0.85f, 0.35f), clamp01(heat * 1.3f - 0.3f));
    resColor c = resMix(soot, fire, heat);
    if (wy < base + 0.12f && std::fmod(wx, 0.12f) < 0.04f) c = resRgb(0.12f, 0.1f, 0.09f);  // grate bars
    return c;
  }
  if (inRim) {
    float ang = std::atan2(wy - spring, dx);  // voussoirs: wedge stones round the arch
    // Each wedge spans 0.2 radians. Adding 3.2, just over pi, keeps the index from going negative,
    // so it runs from 0 to 31; the same wedges continue down the straight sides.
    int seg = static_cast<int>(std::floor((ang + 3.2f) * 5));
    float tone = 0.75f + 0.2f * resHashUnit(seg, 0, 33);
    return resScale(resRgb(0.55f, 0.45f, 0.38f), tone * (0.8f + 0.4f * resNoise(wx * 30, wy * 30, 1 << 20, 34)));
  }
  resColor c = furnaceSide(wx, wy);
  float glow = clamp01(1.0f - std::sqrt(dx * dx + (wy - 0.45f) * (wy - 0.45f)) / 0.75f);  // heat-stained stone
  return resMix(c, resRgb(0.35f, 0.2f, 0.12f), 0.3f * glow);
}

static resColor furnaceSlab(float wx, float wy) {
  return stoneBlocks(wx, wy, 0.65f, 0.45f, resRgb(0.40f, 0.39f, 0.38f), 41);
}

static resColor chimney(float wx, float wy) {
  resColor c = stoneBlocks(wx, wy, 0.25f, 0.14f, resRgb(0.48f, 0.42f, 0.38f), 51);
  // Soot starts 0.5 up the stack. The side is painted 0.92 high, so the darkest row ends near 0.53
  // of full brightness.
  return resScale(c, 1.0f - 0.5f * clamp01((wy - 0.5f) / 0.45f));  // sooted towards the top
}

static resColor chimneyTop(float wx, float wy) {
  // Distance to the nearest edge of the 0.64 square cap; anything further in than 0.1 is the dark
  // opening, 0.44 across.
  float ex = std::fmin(wx, 0.64f - wx), ey = std::fmin(wy, 0.64f - wy);
  if (ex > 0.1f && ey > 0.1f) return resRgb(0.03f, 0.03f, 0.03f);  // the flue
  return resScale(furnaceSlab(wx, wy), 0.6f);
}

resModelOut resMakeFurnace(void) {
  resModelOut out;
  out.tex = resImageMake(256, 256, 3);
  resImage &t = out.tex;
  const float D = 1.6f;
  resFill(t, resRgb(0.45f, 0.43f, 0.41f));
  resPxRect front = {0, 0, 128, 108}, side = {128, 0, 256, 108}, slabSide = {0, 108, 128, 128};
  resPxRect slabTop = {128, 108, 256, 220}, chimSide = {0, 140, 64, 256}, chimTop = {64, 140, 128, 204};
  resPaintRect(t, front, kFurnW, kFurnH, furnaceFront);
  resPaintRect(t, side, D, kFurnH, furnaceSide);
  resPaintRect(t, slabSide, 1.94f, 0.18f, furnaceSlab);
  resPaintRect(t, slabTop, 1.94f, 1.74f, furnaceSlab);
  resPaintRect(t, chimSide, 0.5f, 0.92f, chimney);
  resPaintRect(t, chimTop, 0.64f, 0.64f, chimneyTop);

  resMesh &m = out.mesh;
  resUvRect uf = resUvOf(t, front), us = resUvOf(t, side), uss = resUvOf(t, slabSide), ust = resUvOf(t, slabTop);
  resUvRect ucs = resUvOf(t, chimSide), uct = resUvOf(t, chimTop);
  float lo[3] = {-kFurnW / 2, 0, -D / 2}, hi[3] = {kFurnW / 2, kFurnH, D / 2};
  // Only the first slot gets the mouth; the other three sides are plain stone.
  resUvRect body[6] = {uf, us, us, us, ust, ust};
  resMeshBox(m, lo, hi, body);
  // Each box starts at the height where the previous one ends: 1.5, 1.68, then 2.6 for the cap.
  // The slab overhangs the body by 0.07 on each side.
  float slo[3] = {-0.97f, kFurnH, -0.87f}, shi[3] = {0.97f, kFurnH + 0.18f, 0.87f};
  resUvRect slab[6] = {uss, uss, uss, uss, ust, ust};
  resMeshBox(m, slo, shi, slab);
  float clo[3] = {-0.25f, kFurnH + 0.18f, -0.6f}, chi[3] = {0.25f, kFurnH + 1.1f, -0.1f};
  resUvRect chim[6] = {ucs, ucs, ucs, ucs, uct, uct};
  resMeshBox(m, clo, chi, chim);
  float klo[3] = {-0.32f, kFurnH + 1.1f, -0.67f}, khi[3] = {0.32f, kFurnH + 1.2f, -0.03f};
  resUvRect cap[6] = {uss, uss, uss, uss, uct, uct};
  resMeshBox(m, klo, khi, cap);
  return out;
}

// Twice-subdivided icosahedron: 162 positions on the unit sphere, 320 triangles.
resModelOut resMakeIcosphere(void) {
  resModelOut out;
  // The golden ratio makes all edges of the starting solid equal, 2 long before the points are
  // scaled to unit length.
  const float p = 1.6180340f;
  std::vector<float> v = {-1, p, 0, 1, p, 0, -1, -p, 0, 1, -p, 0, 0, -1, p, 0, 1, p,
                          0, -1, -p, 0, 1, -p, p, 0, -1, p, 0, 1, -p, 0, -1, -p, 0, 1};
  std::vector<int> f = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                        3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
  auto normalise = [&v](int i) {
    float l = std::sqrt(v[3 * i] * v[3 * i] + v[3 * i + 1] * v[3 * i + 1] + v[3 * i + 2] * v[3 * i + 2]);
    for (int k = 0; k < 3; k++) v[3 * i + k] /= l;
  };
  for (int i = 0; i < 12; i++) normalise(i);
  for (int level = 0; level < 2; level++) {
    // Two triangles meet at every edge. Keying the midpoint by the sorted pair lets both reuse one
    // point; separate copies would leave the surface unconnected. Levels add 30 and then 120
    // points to the first 12.
    std::map<std::pair<int, int>, int> mids;
    auto mid = [&](int a, int b) {
      std::pair<int, int> key(a < b ? a : b, a < b ? b : a);
      auto it = mids.find(key);
      if (it != mids.end()) return it->second;
      int i = static_cast<int>(v.size() / 3);
      for (int k = 0; k < 3; k++) v.push_back((v[3 * a + k] + v[3 * b + k]) * 0.5f);
      normalise(i);
      mids[key] = i;
      return i;
    };
    std::vector<int> nf;
    for (size_t i = 0; i < f.size(); i += 3) {
      int a = f[i], b = f[i + 1], c = f[i + 2];
      int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      // Three corner triangles and the middle one, all wound the same way as the parent so that
      // the faces keep their orientation.
      int tri[12] = {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca};
      nf.insert(nf.end(), tri, tri + 12);
    }
    f.swap(nf);
  }
  resMesh &m = out.mesh;
  // Positions go in first and in order, because the triangles refer to them by their index in v.
  for (size_t i = 0; i < v.size(); i += 3) resMeshPos(m, v[i], v[i + 1], v[i + 2]);
  for (size_t i = 0; i < f.size(); i += 3) resMeshTri(m, f[i], -1, f[i + 1], -1, f[i + 2], -1);
  return out;
}
