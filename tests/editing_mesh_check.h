// editing_mesh_check: independent checks of the seven loaded chunks as one surface, by centre-frame position:
// no two faces on the same three vertices, no edge in more than two faces, at most three copies of a position,
// finite positions.
#ifndef EDITING_MESH_CHECK_H
#define EDITING_MESH_CHECK_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "terEdit.h"
#include "trelTerrain.h"

// Positions closer than 1e-3 are one point; each point gets an id.
class EdPointIds {
 public:
  int idOf(float x, float y, float z) {
    long cx = cell(x), cy = cell(y), cz = cell(z);
    for (long dx = -1; dx <= 1; dx++)
      for (long dy = -1; dy <= 1; dy++)
        for (long dz = -1; dz <= 1; dz++) {
          auto it = cells.find(key(cx + dx, cy + dy, cz + dz));
          if (it == cells.end()) continue;
          for (int id : it->second) {
            const std::array<float, 3> &p = pts[(size_t)id];
            float d = std::sqrt((p[0] - x) * (p[0] - x) + (p[1] - y) * (p[1] - y) + (p[2] - z) * (p[2] - z));
            if (d < 1e-3f) return id;
          }
        }
    int id = (int)pts.size();
    pts.push_back({x, y, z});
    cells[key(cx, cy, cz)].push_back(id);
    return id;
  }

 private:
  static long cell(float v) { return (long)std::floor(v / 0.01f); }
  static long long key(long x, long y, long z) {
    return ((long long)(x & 0xfffff) << 40) | ((long long)(y & 0xfffff) << 20) | (long long)(z & 0xfffff);
  }
  std::vector<std::array<float, 3>> pts;
  std::unordered_map<long long, std::vector<int>> cells;
};

// Empty when the surface of the seven slots holds every invariant; else the first fault found.
inline std::string edCheckSurface(trelTerrain **terArray) {
  EdPointIds ids;
  std::map<int, int> copies;  // point id -> live records at it
  std::map<std::tuple<int, int, int>, int> faceSets;
  std::map<std::pair<int, int>, int> edges;
  std::ostringstream err;
  for (int s = 0; s < 7; s++) {
    trelTerrain *ter = terArray[s];
    if (!ter) continue;
    float ox = 0, oz = 0;
    terSlotDelta(s, 0, &ox, &oz);
    std::vector<int> vid((size_t)ter->numVerts, -1);
    for (int v = 0; v < ter->numVerts; v++) {
      vertTex *vt = getTerVert(ter, v);
      if (!vt->exists) continue;
      if (!std::isfinite(vt->loc[0]) || !std::isfinite(vt->loc[1]) || !std::isfinite(vt->loc[2])) {
        err << "slot " << s << " vertex " << v << " not finite";
        return err.str();
      }
      vid[(size_t)v] = ids.idOf(vt->loc[0] + ox, vt->loc[1], vt->loc[2] + oz);
      copies[vid[(size_t)v]]++;
    }
    for (int f = 0; f < ter->numFaces; f++) {
      int *g = getTerFace(ter, f);
      int p[3];
      for (int k = 0; k < 3; k++) {
        if (g[k] < 0 || g[k] >= ter->numVerts || vid[(size_t)g[k]] < 0) {
          err << "slot " << s << " face " << f << " names a missing or retired vertex " << g[k];
          return err.str();
        }
        p[k] = vid[(size_t)g[k]];
      }
      if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
        err << "slot " << s << " face " << f << " is degenerate";
        return err.str();
      }
      int q[3] = {p[0], p[1], p[2]};
      std::sort(q, q + 3);
      if (++faceSets[std::make_tuple(q[0], q[1], q[2])] > 1) {
        err << "slot " << s << " face " << f << ": two faces on the same three vertices";
        return err.str();
      }
      for (int k = 0; k < 3; k++) {
        int a = std::min(p[k], p[(k + 1) % 3]), b = std::max(p[k], p[(k + 1) % 3]);
        if (++edges[{a, b}] > 2) {
          err << "slot " << s << " face " << f << ": an edge in more than two faces";
          return err.str();
        }
      }
    }
  }
  for (const auto &c : copies) {
    if (c.second > 3) {
      err << "a position with " << c.second << " live copies";
      return err.str();
    }
  }
  return "";
}

// Lines of a stroke's trace that report an impossible state.
inline std::string edBugLines(const std::string &out) {
  std::string bugs;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    size_t first = line.find_first_not_of("\t ");
    if (first != std::string::npos && (line.compare(first, 3, "BUG") == 0 || line.compare(first, 3, "Bug") == 0)) {
      bugs += line + "\n";
    }
    at = end + 1;
  }
  return bugs;
}

#endif
