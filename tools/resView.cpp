// resView: software-renders a model from three sides into a PNG, to look at the generated resources.
// Usage: resView MODEL.obj TEXTURE.png|- OUT.png [pitchDegrees [walk]]
// "walk" bends the character's legs as at the walk cycle's first key frame, through its bone table.
#include <SOIL/SOIL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "resObj.h"
#include "resPaint.h"
#include "resPng.h"
#include "trelCharBones.h"

namespace {

// Draws a model from three yaw angles side by side with a small depth-buffered rasteriser and
// saves the result as a PNG. main loads the mesh and optional texture, and poses the mesh before
// measuring its bounding box, so the box fits what is drawn. Each renderPanel call projects the
// vertices with that same box, fills the triangles and asks sample for texel colours, writing to
// its own horizontal slice of one shared image.
struct texture {
  int w = 0, h = 0, ch = 0;
  unsigned char *px = nullptr;
};

// Nearest-texel lookup without blending; with no texture loaded, a plain grey lets the shading
// still show the shape.
resColor sample(const texture &t, float u, float v) {
  if (!t.px) return resRgb(0.7f, 0.7f, 0.72f);
  int x = static_cast<int>(u * t.w), y = static_cast<int>((1.0f - v) * t.h);  // v = 0 is the bottom row
  // u = 1 gives x = t.w, one past the last column, so it is pulled back. Coordinates outside 0 to
  // 1 take the edge texel instead of repeating.
  x = x < 0 ? 0 : (x >= t.w ? t.w - 1 : x);
  y = y < 0 ? 0 : (y >= t.h ? t.h - 1 : y);
  const unsigned char *p = t.px + (static_cast<size_t>(y) * t.w + x) * t.ch;
  return resRgb(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
}

// One panel: orthographic view after turning the model by yaw and tilting by pitch.
void renderPanel(resImage &img, int ox, int size, const resObjModel &m, const texture &tex, float yaw, float pitch,
                 const float *lo, const float *hi) {
  // Larger z is nearer the viewer, so every pixel starts far behind the model. The buffer belongs
  // to one panel and is indexed without ox.
  std::vector<float> depth(static_cast<size_t>(size) * size, -1e30f);
  float cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2, cz = (lo[2] + hi[2]) / 2;
  float ext = std::fmax(hi[0] - lo[0], std::fmax(hi[1] - lo[1], hi[2] - lo[2]));
  // The longest side of the box spans 85% of the panel: 306 of 360 pixels. A turned model can
  // reach further, and the pixel loops clip it.
  float scale = 0.85f * size / ext;
  std::vector<float> sp(m.numVerts * 3, 0);
  for (unsigned int i = 0; i < m.numVerts; i++) {
    float x = m.verts[3 * i] - cx, y = m.verts[3 * i + 1] - cy, z = m.verts[3 * i + 2] - cz;
    float x1 = x * std::cos(yaw) - z * std::sin(yaw), z1 = x * std::sin(yaw) + z * std::cos(yaw);
    float y2 = y * std::cos(pitch) - z1 * std::sin(pitch), z2 = y * std::sin(pitch) + z1 * std::cos(pitch);
    sp[3 * i] = size / 2 + x1 * scale;
    sp[3 * i + 1] = size / 2 - y2 * scale;
    sp[3 * i + 2] = z2;
  }
  const float light[3] = {0.37f, 0.56f, 0.74f};
  for (unsigned int f = 0; f < m.numFaces; f++) {
    unsigned int a = m.faces[3 * f], b = m.faces[3 * f + 1], c = m.faces[3 * f + 2];
    const float *A = &sp[3 * a], *B = &sp[3 * b], *C = &sp[3 * c];
    float ux = B[0] - A[0], uy = B[1] - A[1], uz = B[2] - A[2];
    float vx = C[0] - A[0], vy = C[1] - A[1], vz = C[2] - A[2];
    // normal in view space (screen y points down, so flip it back)
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    ny = -ny;
    float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The absolute value lights a face equally whichever way it is wound; brightness runs from
    // 0.35 edge-on to the light up to about 1.
    float shade = nl > 0 ? 0.35f + 0.65f * std::fabs((nx * light[0] + ny * light[1] + nz * light[2]) / nl) : 1.0f;
    float area = ux * vy - uy * vx;
    // Faces seen edge-on cover no pixels, and their area would be a near-zero divisor below.
    if (std::fabs(area) < 1e-9f) continue;
    int x0 = static_cast<int>(std::floor(std::fmin(A[0], std::fmin(B[0], C[0]))));
    int x1 = static_cast<int>(std::ceil(std::fmax(A[0], std::fmax(B[0], C[0]))));
    int y0 = static_cast<int>(std::floor(std::fmin(A[1], std::fmin(B[1], C[1]))));
    int y1 = static_cast<int>(std::ceil(std::fmax(A[1], std::fmax(B[1], C[1]))));
    // Clamping to the panel keeps a triangle from spilling into the next panel or outside the
    // depth buffer.
    for (int y = std::max(y0, 0); y <= std::min(y1, size - 1); y++)
      for (int x = std::max(x0, 0); x <= std::min(x1, size - 1); x++) {
        float px = x + 0.5f - A[0], py = y + 0.5f - A[1];
        // Barycentric weights: at corner B, wb is 1 and the others are 0. Dividing by the signed
        // area makes them positive inside for both windings, so back faces are drawn too.
        float wb = (px * vy - py * vx) / area, wc = (ux * py - uy * px) / area, wa = 1 - wb - wc;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        float z = wa * A[2] + wb * B[2] + wc * C[2];
        float &d = depth[static_cast<size_t>(y) * size + x];
        // At equal depth the face drawn first stays.
        if (z <= d) continue;
        d = z;
        resColor col = resRgb(0.75f, 0.75f, 0.78f);
        if (m.dimensions == 2) {
          // Plain linear interpolation is exact here because the view has no perspective.
          float u = wa * m.UVs[2 * a] + wb * m.UVs[2 * b] + wc * m.UVs[2 * c];
          float v = wa * m.UVs[2 * a + 1] + wb * m.UVs[2 * b + 1] + wc * m.UVs[2 * c + 1];
          col = sample(tex, u, v);
        }
        resSetPx(img, ox + x, y, resScale(col, shade));
      }
  }
}

// Turns p about the x axis through pivot c by angle a.
void rotX(float *p, const float *c, float a) {
  // Both offsets are read before p changes, since the z result needs the old y. For a point below
  // the pivot, a negative angle swings it towards +z.
  float y = p[1] - c[1], z = p[2] - c[2];
  p[1] = c[1] + y * std::cos(a) - z * std::sin(a);
  p[2] = c[2] + y * std::sin(a) + z * std::cos(a);
}

// Key frame 1: hip 0 forward, knee 1 bent back, hip 2 back; a pair turns by the knee first, then the hip.
void walkPose(resObjModel &m) {
  const float hip0[3] = {-0.117224f, 1.068889f, 0.119589f}, knee1[3] = {-0.198058f, 0.592103f, 0.245403f};
  const float hip2[3] = {0.144976f, 1.075612f, 0.127528f};
  // The table must hold two bone numbers per vertex; with any other model the mesh stays unposed
  // and rendering goes on.
  if (boneIndexsCount != static_cast<int>(2 * m.numVerts)) {
    printf("resView: the bone table has %d ints for %u vertices; no pose\n", boneIndexsCount, m.numVerts);
    return;
  }
  for (unsigned int v = 0; v < m.numVerts; v++) {
    float *p = &m.verts[3 * v];
    int b0 = boneIndexs[2 * v], b1 = boneIndexs[2 * v + 1];
    // knee1 is the knee's position in the unposed mesh, so this turn must come before the hip
    // moves the leg. A vertex with the pair 0, 1 bends 30 degrees at the knee, then swings 45
    // degrees at the hip.
    if (b1 == 1) rotX(p, knee1, 0.5235988f);
    if (b0 == 0) rotX(p, hip0, -0.7853982f);
    if (b0 == 2) rotX(p, hip2, 0.7853982f);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    printf("usage: resView MODEL.obj TEXTURE.png|- OUT.png [pitchDegrees]\n");
    return 2;
  }
  resObjModel m;
  std::string err;
  if (!resObjRead(argv[1], m, err)) {
    printf("resView: %s: %s\n", argv[1], err.c_str());
    return 1;
  }
  texture tex;
  if (std::string(argv[2]) != "-") {
    tex.px = SOIL_load_image(argv[2], &tex.w, &tex.h, &tex.ch, SOIL_LOAD_AUTO);
    // Not fatal: px stays null and the model is drawn in grey.
    if (!tex.px) printf("resView: cannot load %s: %s\n", argv[2], SOIL_last_result());
  }
  if (argc > 5 && std::string(argv[5]) == "walk") walkPose(m);
  // The argument is in degrees; the default is already in radians, about 14 degrees.
  float pitch = argc > 4 ? static_cast<float>(atof(argv[4]) * M_PI / 180.0) : 0.25f;
  // The bounds start inverted so that the first vertex replaces both.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (unsigned int i = 0; i < m.numVerts; i++)
    for (int k = 0; k < 3; k++) {
      lo[k] = std::fmin(lo[k], m.verts[3 * i + k]);
      hi[k] = std::fmax(hi[k], m.verts[3 * i + k]);
    }
  printf("resView: %u vertices, %u faces, box (%.3f %.3f %.3f)-(%.3f %.3f %.3f)\n", m.numVerts, m.numFaces, lo[0],
         lo[1], lo[2], hi[0], hi[1], hi[2]);
  const int size = 360;
  resImage img = resImageMake(size * 3, size, 3);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size * 3; x++) resSetPx(img, x, y, resRgb(0.62f, 0.75f, 0.88f));
  const float yaws[3] = {0.0f, 0.8f, 1.5708f};  // front, three-quarter, side
  for (int i = 0; i < 3; i++) renderPanel(img, i * size, size, m, tex, yaws[i], pitch, lo, hi);
  // SOIL allocated the pixels, so SOIL frees them, after the last panel has sampled them.
  if (tex.px) SOIL_free_image_data(tex.px);
  return resPngWrite(argv[3], img) ? 0 : 1;
}
