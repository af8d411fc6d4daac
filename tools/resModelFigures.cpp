// resModelFigures: the player character (skinned, with its limbs on the bone pivots) and the girl figure.
#include <cmath>

#include "resModels.h"

// Builds two figures, each as a 256 x 256 texture plus the mesh that uses it. Both generators
// first divide the texture into pixel regions and paint them, then turn the regions into texture
// rectangles and loft body parts onto those. The character's limbs run through the pivots in this
// table and carry its indices as bone numbers, so moving or reordering a row changes shape and
// skinning together. The girl is built from fixed coordinates and gets no bones.
const float resBonePivots[8][3] = {
    {-0.117224f, 1.068889f, 0.119589f}, {-0.198058f, 0.592103f, 0.245403f}, {0.144976f, 1.075612f, 0.127528f},
    {0.2123f, 0.5640798f, 0.218364f},   {0.337628f, 2.150771f, -0.029943f}, {-0.289486f, 2.220693f, -0.029288f},
    {-0.745905f, 1.74538f, -0.068883f}, {0.748504f, 1.699105f, -0.115619f}};

// pts and radii run in parallel and must both hold n entries. One radius serves both directions,
// so each ring is round before it is tilted to the limb's run.
void resLimb(resMesh &m, const float (*pts)[3], const float *radii, int n, int segs, resUvRect uv, bool capStart,
             bool capEnd) {
  std::vector<resRing> rings;
  for (int i = 0; i < n; i++) rings.push_back(resRingAt(pts[i][0], pts[i][1], pts[i][2], radii[i], radii[i]));
  resMeshLoft(m, rings, segs, uv, capStart, capEnd);
}

static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// An ellipse test in the head's texture frame: u round the head (0.5 = the front), v up.
static float inEllipse(float u, float v, float cu, float cv, float ru, float rv) {
  // Gives a squared distance scaled to the radii, not a yes or no: below 1 is inside, 1 is on the
  // edge.
  float du = (u - cu) / ru, dv = (v - cv) / rv;
  return du * du + dv * dv;
}

void resPaintHead(resImage &img, resPxRect r, resColor skin, resColor hair, resColor eyes, bool longHair) {
  for (int y = r.y0; y < r.y1; y++)
    for (int x = r.x0; x < r.x1; x++) {
      // v is flipped because image rows run downwards: in a region 64 rows high, the top row gets
      // 63.5 / 64 = 0.992. The face sits at u = 0.5 because resMeshLoft puts the front there.
      float u = (x + 0.5f - r.x0) / (r.x1 - r.x0), v = (r.y1 - (y + 0.5f)) / (r.y1 - r.y0);
      float n = resNoise(u * 32, v * 32, 32, 5);
      resColor c = resScale(skin, 0.95f + 0.08f * n);
      // Long hair starts lower on the forehead and covers everything more than 0.22 from the
      // front, against 0.3 for short hair. Between 0.17 and that limit, only the part above v =
      // 0.45 is hair.
      float hairLine = longHair ? 0.66f : 0.72f;
      float fromFront = std::fabs(u - 0.5f);
      // hair covers the crown, the back, and the sides down to the ears
      bool isHair = v > hairLine + 0.03f * std::cos(u * 40) || fromFront > (longHair ? 0.22f : 0.3f) ||
                    (fromFront > 0.17f && v > 0.45f);
      if (isHair) {
        // The noise varies much faster in u than in v, which draws it out into strands running
        // down the head.
        float streak = resNoise(u * 64, v * 6, 64, 6);
        c = resScale(hair, 0.8f + 0.35f * streak);
      } else {
        for (int side = -1; side <= 1; side += 2) {
          // Later tests paint over earlier ones, so the order white, iris, brow, cheek matters. On
          // a head 128 pixels wide the eyes are centred about 7 pixels either side of the middle.
          float eu = 0.5f + side * 0.055f;
          if (inEllipse(u, v, eu, 0.56f, 0.028f, 0.045f) < 1) c = resRgb(0.97f, 0.97f, 0.97f);
          if (inEllipse(u, v, eu + side * 0.004f, 0.55f, 0.015f, 0.032f) < 1) c = eyes;
          if (inEllipse(u, v, eu, 0.63f, 0.035f, 0.008f) < 1) c = resScale(hair, 0.7f);  // brow
          if (longHair && inEllipse(u, v, 0.5f + side * 0.08f, 0.45f, 0.03f, 0.03f) < 1)
            c = resMix(c, resRgb(0.95f, 0.55f, 0.55f), 0.5f);                            // cheek
        }
        if (inEllipse(u, v, 0.5f, 0.49f, 0.012f, 0.03f) < 1) c = resScale(skin, 0.82f);  // nose
        if (inEllipse(u, v, 0.5f, 0.39f, 0.04f, 0.012f) < 1)
          c = longHair ? resRgb(0.8f, 0.25f, 0.3f) : resRgb(0.55f, 0.25f, 0.22f);        // mouth
      }
      float chin = clamp01((0.25f - v) * 8);  // darker under the chin, where the neck shadows it
      // The shade begins at v = 0.25 and is full from 0.125 down, where brightness is 0.75;
      // halfway, at 0.1875, it is 0.875.
      resSetPx(img, x, y, resScale(c, 1.0f - 0.25f * chin));
    }
}

static void paintCloth(resImage &img, resPxRect r, resColor base, float weave, int seed) {
  for (int y = r.y0; y < r.y1; y++)
    for (int x = r.x0; x < r.x1; x++) {
      // Uses image coordinates with a very large period, since cloth regions need not repeat the
      // way atlas tiles do.
      float n = resFbm(x * 0.05f, y * 0.05f, 1 << 20, 3, seed);
      // Diagonal stripes two pixels wide, the second darkened by weave; a weave of 0 leaves only
      // the noise.
      float w = ((x + y) % 4 < 2) ? 1.0f : 1.0f - weave;
      resSetPx(img, x, y, resScale(base, (0.85f + 0.25f * n) * w));
    }
}

static void addv(const float *a, const float *d, float k, float *out) {
  for (int i = 0; i < 3; i++) out[i] = a[i] + d[i] * k;
}

// The two points must differ, as there is no guard for a zero length.
static void unit(const float *a, const float *b, float *out) {
  float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; i++) out[i] = d[i] / l;
}

// One leg through its hip and knee pivots: the thigh follows the hip bone, the shin and foot both bones.
static void characterLeg(resMesh &m, int hip, int knee, resUvRect pants, resUvRect boot) {
  const float *H = resBonePivots[hip], *K = resBonePivots[knee];
  float A[3] = {K[0], 0.13f, 0.14f};  // ankle under the knee, set back like a standing leg
  // Begins 0.08 above the hip pivot, at about y = 1.15, within the pelvis's span of 0.93 to 1.2,
  // so the uncapped top end is tucked into the body. The third ring is filled in by the next loop.
  float thigh[4][3] = {{H[0] * 1.05f, H[1] + 0.08f, H[2]}, {H[0], H[1], H[2]}, {0, 0, 0}, {K[0], K[1], K[2]}};
  for (int i = 0; i < 3; i++) thigh[2][i] = (H[i] + K[i]) * 0.5f;
  float thighR[4] = {0.115f, 0.12f, 0.115f, 0.1f};
  // Has to come before resLimb, since positions take their bones as they are made.
  resMeshBones(m, hip, -1);
  resLimb(m, thigh, thighR, 4, 12, pants, false, false);

  // Starts 0.06 above the knee so that shin and thigh overlap; both ends there are open, and a gap
  // would show at the joint.
  float shin[5][3] = {{K[0], K[1] + 0.06f, K[2] - 0.01f}, {K[0], K[1], K[2]}, {0, 0, 0}, {0, 0, 0}, {A[0], A[1], A[2]}};
  for (int i = 0; i < 3; i++) {
    shin[2][i] = K[i] + (A[i] - K[i]) * 0.35f;
    shin[3][i] = K[i] + (A[i] - K[i]) * 0.75f;
  }
  float shinR[5] = {0.1f, 0.105f, 0.1f, 0.08f, 0.075f};
  // Stays in force for the boot's shaft and foot as well, which keeps them moving with the shin.
  resMeshBones(m, hip, knee);
  resLimb(m, shin, shinR, 5, 12, pants, false, false);
  // the boot: a shaft over the ankle and a foot pointing forward
  float shaft[3][3] = {{A[0], 0.36f, A[2]}, {A[0], 0.2f, A[2]}, {A[0], 0.1f, A[2] + 0.02f}};
  float shaftR[3] = {0.09f, 0.088f, 0.085f};
  resLimb(m, shaft, shaftR, 3, 12, boot, false, false);
  // The sole rests on y = 0. The foot reaches 0.1 behind the ankle and 0.28 in front, so z runs
  // from 0.04 to 0.42.
  float lo[3] = {A[0] - 0.085f, 0.0f, A[2] - 0.1f}, hi[3] = {A[0] + 0.085f, 0.14f, A[2] + 0.28f};
  resUvRect faces[6] = {boot, boot, boot, boot, boot, boot};
  resMeshBox(m, lo, hi, faces);
}

// One arm through its shoulder and elbow pivots: the upper arm follows the shoulder bone, the forearm and hand both.
static void characterArm(resMesh &m, int shoulder, int elbow, resUvRect sleeve, resUvRect skin) {
  const float *S = resBonePivots[shoulder], *E = resBonePivots[elbow];
  float up[3] = {};
  float fore[3] = {};
  unit(S, E, up);
  // Mirrors the forearm's outward lean for the arm on the other side.
  float side = E[0] > 0 ? 1.0f : -1.0f;
  // There is no wrist pivot, so the wrist W is derived: 0.55 from the elbow along this direction,
  // which points down, slightly outwards and forwards. It has to be normalised first, or 0.55
  // would not be the forearm's length.
  float foreDir[3] = {0.3f * side, -1.0f, 0.1f};
  float W[3] = {};
  float fl = std::sqrt(foreDir[0] * foreDir[0] + foreDir[1] * foreDir[1] + foreDir[2] * foreDir[2]);
  for (int i = 0; i < 3; i++) fore[i] = foreDir[i] / fl;
  addv(E, fore, 0.55f, W);

  float upper[4][3] = {};
  // up points from shoulder to elbow, so -0.08 lies behind the shoulder pivot and sinks the capped
  // end into the torso.
  addv(S, up, -0.08f, upper[0]);
  addv(S, up, 0.0f, upper[1]);
  // The ring distance must stay below the shoulder-to-elbow length, about 0.62 and 0.66 for the
  // two arms, or the rings would run backwards.
  addv(S, up, 0.3f, upper[2]);
  addv(E, up, 0.0f, upper[3]);
  float upperR[4] = {0.115f, 0.118f, 0.1f, 0.09f};
  resMeshBones(m, shoulder, -1);
  resLimb(m, upper, upperR, 4, 10, sleeve, true, false);

  float forearm[4][3] = {};
  // Goes back along the upper arm rather than the forearm, so the sleeve's two open ends overlap
  // at the bend.
  addv(E, up, -0.05f, forearm[0]);
  addv(E, fore, 0.0f, forearm[1]);
  addv(E, fore, 0.3f, forearm[2]);
  addv(W, fore, 0.0f, forearm[3]);
  float foreR[4] = {0.09f, 0.09f, 0.08f, 0.062f};
  resMeshBones(m, shoulder, elbow);
  resLimb(m, forearm, foreR, 4, 10, sleeve, false, true);
  float hand[4][3] = {};
  // Starts 0.02 before the wrist to overlap the forearm, then widens to the palm and narrows to
  // 0.022 at the capped fingertips. The forearm's bones still apply.
  addv(W, fore, -0.02f, hand[0]);
  addv(W, fore, 0.07f, hand[1]);
  addv(W, fore, 0.16f, hand[2]);
  addv(W, fore, 0.22f, hand[3]);
  float handR[4] = {0.06f, 0.072f, 0.064f, 0.022f};
  resLimb(m, hand, handR, 4, 8, skin, false, true);
}

resModelOut resMakeCharacter(void) {
  resModelOut out;
  out.tex = resImageMake(256, 256, 3);
  resImage &t = out.tex;
  // Regions are x0, y0, x1, y1 in pixels, with the upper limits excluded. They must not overlap,
  // because each part's painting would then spoil another's.
  resPxRect head = {0, 0, 128, 64}, shirt = {0, 64, 128, 128}, pants = {128, 0, 256, 64};
  resPxRect boot = {128, 64, 256, 96}, skin = {128, 96, 256, 128}, sleeve = {0, 128, 128, 160};
  resColor skinC = resRgb(0.87f, 0.68f, 0.52f), shirtC = resRgb(0.20f, 0.38f, 0.72f);
  resFill(t, shirtC);  // unused texels in the model's main colour, so small mipmaps do not darken it
  resPaintHead(t, head, skinC, resRgb(0.28f, 0.17f, 0.09f), resRgb(0.2f, 0.35f, 0.6f), false);
  paintCloth(t, shirt, shirtC, 0.06f, 201);
  paintCloth(t, sleeve, shirtC, 0.06f, 202);
  paintCloth(t, pants, resRgb(0.22f, 0.24f, 0.30f), 0.08f, 203);
  paintCloth(t, boot, resRgb(0.36f, 0.22f, 0.12f), 0.02f, 204);
  paintCloth(t, skin, skinC, 0.0f, 205);
  // a belt low on the shirt, a collar at its top and buttons down the front (u = 0.5)
  for (int x = 0; x < 128; x++) {
    // The last eight rows of the shirt region, which ends at 128. Belt, collar, buckle and buttons
    // have to follow paintCloth, which overwrites the whole region.
    for (int y = 120; y < 128; y++) resSetPx(t, x, y, resRgb(0.25f, 0.15f, 0.08f));
    for (int y = 64; y < 68; y++) resSetPx(t, x, y, resScale(shirtC, 0.6f));
  }
  for (int y = 121; y < 127; y++)
    for (int x = 60; x < 68; x++) resSetPx(t, x, y, resRgb(0.85f, 0.75f, 0.3f));
  // Buttons start at rows 74, 85, 96 and 107 and are three rows high, so the last one ends at 109,
  // clear of the belt at 120.
  for (int b = 0; b < 4; b++)
    for (int y = 74 + b * 11; y < 77 + b * 11; y++)
      for (int x = 63; x < 66; x++) resSetPx(t, x, y, resRgb(0.9f, 0.9f, 0.85f));

  resMesh &m = out.mesh;
  resUvRect uvHead = resUvOf(t, head), uvShirt = resUvOf(t, shirt), uvPants = resUvOf(t, pants);
  resUvRect uvBoot = resUvOf(t, boot), uvSkin = resUvOf(t, skin), uvSleeve = resUvOf(t, sleeve);
  // Pelvis, torso, neck and head get no bone. They are built before the limbs because characterLeg
  // and characterArm leave their own bones set.
  resMeshBones(m, -1, -1);
  // pelvis in the trousers, then the shirt up to the shoulders, leaning back a little as the pivots do
  float cx = 0.015f;
  std::vector<resRing> pelvis = {resRingAt(cx, 0.93f, 0.12f, 0.255f, 0.16f), resRingAt(cx, 1.08f, 0.115f, 0.275f, 0.17f),
                                 resRingAt(cx, 1.2f, 0.1f, 0.265f, 0.165f)};
  // Left open at the top: the torso starts at 1.15, below the pelvis's end at 1.2, so the two
  // overlap around the waist.
  resMeshLoft(m, pelvis, 16, uvPants, true, false);
  std::vector<resRing> torso = {
      resRingAt(cx, 1.15f, 0.1f, 0.27f, 0.168f),   resRingAt(cx, 1.4f, 0.07f, 0.25f, 0.155f),
      resRingAt(cx, 1.75f, 0.03f, 0.285f, 0.17f),  resRingAt(cx, 2.05f, 0.0f, 0.335f, 0.175f),
      resRingAt(cx, 2.2f, -0.02f, 0.33f, 0.155f),  resRingAt(cx, 2.28f, -0.02f, 0.18f, 0.1f)};
  resMeshLoft(m, torso, 16, uvShirt, false, true);
  float neck[2][3] = {{cx, 2.22f, -0.01f}, {cx, 2.34f, 0.0f}};
  float neckR[2] = {0.085f, 0.08f};
  // Needs no caps: the lower end at 2.22 lies below the torso's top at 2.28, and the upper end at
  // 2.34 is inside the head, whose lowest point is 2.285.
  resLimb(m, neck, neckR, 2, 10, uvSkin, false, false);
  resMeshBall(m, cx, 2.45f, 0.015f, 0.155f, 0.165f, 0.17f, 12, 18, uvHead);

  characterLeg(m, 0, 1, uvPants, uvBoot);
  characterLeg(m, 2, 3, uvPants, uvBoot);
  // The pivot table lists the elbows in the opposite order to the shoulders: 4 pairs with 7 at
  // positive x, 5 with 6 at negative x.
  characterArm(m, 4, 7, uvSleeve, uvSkin);
  characterArm(m, 5, 6, uvSleeve, uvSkin);
  return out;
}

static void paintDress(resImage &img, resPxRect r) {
  for (int y = r.y0; y < r.y1; y++)
    for (int x = r.x0; x < r.x1; x++) {
      float n = resFbm(x * 0.06f, y * 0.06f, 1 << 20, 3, 301);
      resColor c = resScale(resRgb(0.80f, 0.16f, 0.22f), 0.85f + 0.25f * n);
      // Splits the region into 16-pixel cells and shifts every second column by 8 rows. Dots are
      // centred on rows 8, 24 and so on in column 0, but on rows 0, 16 and so on in column 1.
      int gx = (x - r.x0) % 16, gy = (y - r.y0 + ((x - r.x0) / 16 % 2) * 8) % 16;
      // A squared distance below 6 gives a radius of about 2.4 pixels: offset (2, 1) is in with 5,
      // (2, 2) is out with 8.
      if ((gx - 8) * (gx - 8) + (gy - 8) * (gy - 8) < 6) c = resRgb(0.98f, 0.94f, 0.9f);  // polka dots
      resSetPx(img, x, y, c);
    }
}

resModelOut resMakeGirl(void) {
  resModelOut out;
  out.tex = resImageMake(256, 256, 3);
  resImage &t = out.tex;
  resPxRect head = {0, 0, 128, 64}, dress = {0, 64, 128, 160}, hair = {128, 0, 256, 64};
  resPxRect skin = {128, 64, 256, 96}, shoe = {128, 96, 256, 112};
  resColor skinC = resRgb(0.96f, 0.80f, 0.68f), hairC = resRgb(0.85f, 0.62f, 0.25f);
  resFill(t, resRgb(0.80f, 0.16f, 0.22f));
  resPaintHead(t, head, skinC, hairC, resRgb(0.25f, 0.5f, 0.3f), true);
  paintDress(t, dress);
  // Noise steps are 2 pixels wide but 25 tall, which makes vertical strands.
  for (int y = hair.y0; y < hair.y1; y++)
    for (int x = hair.x0; x < hair.x1; x++)
      resSetPx(t, x, y, resScale(hairC, 0.75f + 0.4f * resNoise(x * 0.5f, y * 0.04f, 1 << 20, 302)));
  paintCloth(t, skin, skinC, 0.0f, 303);
  paintCloth(t, shoe, resRgb(0.12f, 0.1f, 0.1f), 0.0f, 304);
  for (int x = 0; x < 128; x++)  // white hem at the bottom of the dress
    for (int y = 154; y < 160; y++) resSetPx(t, x, y, resRgb(0.97f, 0.95f, 0.92f));

  resMesh &m = out.mesh;
  resUvRect uvHead = resUvOf(t, head), uvDress = resUvOf(t, dress), uvHair = resUvOf(t, hair);
  resUvRect uvSkin = resUvOf(t, skin), uvShoe = resUvOf(t, shoe);
  for (int side = -1; side <= 1; side += 2) {
    float x = 0.05f * side;
    // The open top at 0.5 is hidden inside the skirt, which spans 0.4 to 0.72, and the lower end
    // meets the top of the shoe box at 0.05.
    float leg[3][3] = {{x, 0.5f, 0.0f}, {x, 0.25f, 0.0f}, {x, 0.05f, 0.0f}};
    float legR[3] = {0.038f, 0.032f, 0.026f};
    resLimb(m, leg, legR, 3, 10, uvSkin, false, false);
    float lo[3] = {x - 0.032f, 0.0f, -0.035f}, hi[3] = {x + 0.032f, 0.05f, 0.085f};
    resUvRect faces[6] = {uvShoe, uvShoe, uvShoe, uvShoe, uvShoe, uvShoe};
    resMeshBox(m, lo, hi, faces);
    float arm[5][3] = {{0.11f * side, 0.955f, -0.005f}, {0.135f * side, 0.94f, 0.0f}, {0.16f * side, 0.78f, 0.0f},
                       {0.175f * side, 0.63f, 0.03f}, {0.178f * side, 0.57f, 0.04f}};
    float armR[5] = {0.035f, 0.034f, 0.03f, 0.026f, 0.02f};
    // Only the hand end is capped; the shoulder end starts within the torso and under the sleeve.
    resLimb(m, arm, armR, 5, 10, uvSkin, false, true);
    // puffed short sleeves in the dress's cloth
    std::vector<resRing> sleeve = {resRingAt(0.12f * side, 0.965f, 0.0f, 0.045f, 0.045f),
                                   resRingAt(0.145f * side, 0.91f, 0.0f, 0.05f, 0.05f),
                                   resRingAt(0.15f * side, 0.86f, 0.0f, 0.042f, 0.042f)};
    resMeshLoft(m, sleeve, 10, uvDress, false, false);
  }
  std::vector<resRing> skirt = {resRingAt(0, 0.4f, 0, 0.25f, 0.225f), resRingAt(0, 0.5f, 0, 0.21f, 0.185f),
                                resRingAt(0, 0.63f, 0, 0.15f, 0.125f), resRingAt(0, 0.72f, 0, 0.105f, 0.08f)};
  // Leaves out the last ring, so the pleats fade into a round waist that matches the torso.
  for (size_t i = 0; i + 1 < skirt.size(); i++) {
    skirt[i].wobble = 0.05f;
    skirt[i].lobes = 10;  // pleats
  }
  // 30 segments give each of the 10 pleats three points, with radius factors 1.05, 0.975 and
  // 0.975. With 10 segments every point would land on a crest and the pleats would vanish.
  resMeshLoft(m, skirt, 30, uvDress, false, false);
  std::vector<resRing> torso = {resRingAt(0, 0.7f, 0, 0.1f, 0.075f), resRingAt(0, 0.8f, 0, 0.105f, 0.075f),
                                resRingAt(0, 0.9f, 0, 0.125f, 0.08f), resRingAt(0, 0.96f, 0, 0.12f, 0.07f),
                                resRingAt(0, 0.99f, 0, 0.06f, 0.05f)};
  // Starts at 0.7, just under the skirt's top at 0.72 and slightly narrower, so neither open end
  // leaves a gap.
  resMeshLoft(m, torso, 14, uvDress, false, true);
  float neck[2][3] = {{0, 0.97f, 0}, {0, 1.04f, 0.005f}};
  float neckR[2] = {0.03f, 0.028f};
  resLimb(m, neck, neckR, 2, 8, uvSkin, false, false);
  resMeshBall(m, 0, 1.105f, 0.01f, 0.085f, 0.092f, 0.09f, 10, 16, uvHead);
  // long hair hanging down the back, wider than the head at the sides
  std::vector<resRing> curtain = {resRingAt(0, 1.16f, -0.01f, 0.088f, 0.07f), resRingAt(0, 1.07f, -0.03f, 0.1f, 0.06f),
                                  resRingAt(0, 0.95f, -0.05f, 0.095f, 0.045f), resRingAt(0, 0.83f, -0.06f, 0.075f, 0.03f)};
  // These rings run from top to bottom, so v starts at the crown here, the reverse of the torso.
  // The cap closes the lower tip.
  resMeshLoft(m, curtain, 16, uvHair, false, true);
  return out;
}
