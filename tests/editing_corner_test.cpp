// editing_corner_test: strokes recorded while playing (push and pull at a three-chunk corner after walking over a
// border), replayed through the brush entry: no stroke may report an impossible state or leave the mesh open.
#include <vector>

#include "editing_mesh_check.h"
#include "editing_util.h"

namespace {

// One recorded call of grandBrush together with the state of the unit it was made in. The table
// writes its numbers as hexadecimal floats, which keep the exact bits: a rounded decimal could
// send a ray to another face and the replay would drift away from the recorded session.
struct PlayedStroke {
  // Start and direction of the picking ray, in the same chunk frame as unitAt. They go to
  // grandBrush unchanged, so a row is only meaningful while the unit is in the row's chunk.
  float loc[3];
  float vec[3];
  int push;
  // Read together with push: 0 moves the ground, down with push 1 and up with push 0, and 1
  // smooths it.
  int editType;
  // Recorded for each stroke because the replay does not simulate walking or falling between
  // strokes. It follows the ground as it is dug away: y is about 0.501 in the first row and about
  // -4.49 in the last.
  float unitAt[3];  // where the unit stood, in its chunk's frame
  // A change from one row to the next stands for a walk over a border. Positions are measured from
  // the new chunk's centre from then on, which is why the unit's z jumps from about 11.0 to about
  // -13.2 where the table goes from (0, 0) to (0, 1).
  int chunk[2];     // the unit's chunk
};

// Recorded from the real window: Pull, Push and Smooth near the chunk corners ahead, a step over the border into
// chunk (0, 1), then Push, Pull and Push around the corners behind (the pull at the corner of chunks (0, 0),
// (0, 1) and (-1, 1) re-homes faces across two borders).
const PlayedStroke playedStrokes[] = {
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x1.16ae7ep-1, -0x1.1cf9c6p-1, 0x1.415b06p-1}, 0, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {-0x1.d42c46p-2, -0x1.2e1f28p-1, 0x1.54b0cp-1}, 1, 0, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x0p+0, -0x1.53b496p-1, 0x1.7f1272p-1}, 0, 1, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x0p+0, -0x1.53b496p-1, 0x1.7f1272p-1}, 0, 1, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x0p+0, -0x1.53b496p-1, 0x1.7f1272p-1}, 0, 1, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x0p+0, -0x1.53b496p-1, 0x1.7f1272p-1}, 0, 1, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x0p+0, -0x1.53b496p-1, 0x1.7f1272p-1}, 0, 1, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x0p+0, -0x1.53b496p-1, 0x1.7f1272p-1}, 0, 1, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x0p+0, -0x1.53b496p-1, 0x1.7f1272p-1}, 0, 1, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1.fffffcp-1, 0x1.524e6p+3, 0x1.f6e738p+1}, {0x0p+0, -0x1.53b496p-1, 0x1.7f1272p-1}, 0, 1, {-0x1.fffffcp-1, 0x1.008312p-1, 0x1.5ffffep+3}, {0, 0}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {0x1.48565ap-1, -0x1.5b9748p-1, 0x1.6e2a1ep-2}, 1, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1p+0, 0x1.524e6p+3, -0x1.43f7bcp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1p+0, 0x1.008312p-1, -0x1.a5a94ap+3}, {0, 1}},
  {{-0x1.e70758p-1, 0x1.537f94p+3, -0x1.44124cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.e70758p-1, 0x1.139656p-1, -0x1.a5de68p+3}, {0, 1}},
  {{-0x1.c24e4cp-1, 0x1.550e1ep+3, -0x1.44294cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.c24e4cp-1, 0x1.2c7edcp-1, -0x1.a60c68p+3}, {0, 1}},
  {{-0x1.9b841cp-1, 0x1.56a3ccp+3, -0x1.443c2p+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.9b841cp-1, 0x1.45d9b6p-1, -0x1.a6320ep+3}, {0, 1}},
  {{-0x1.790546p-1, 0x1.5814bp+3, -0x1.444ffcp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.790546p-1, 0x1.5ce804p-1, -0x1.a659cap+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {-0x1.1c9432p-1, -0x1.78954ep-1, 0x1.8cb4bcp-2}, 0, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.5ec094p-1, 0x1.594a4cp+3, -0x1.447cp+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.5ec094p-1, 0x1.7041dp-1, -0x1.a6b1d2p+3}, {0, 1}},
  {{-0x1.50ff6ep-1, 0x1.591128p+3, -0x1.44691ep+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.50ff6ep-1, 0x1.6caf6cp-1, -0x1.a68c0cp+3}, {0, 1}},
  {{-0x1.f5ea3ep-1, 0x1.447544p+3, -0x1.403f66p+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.f5ea3ep-1, 0x1.1789ep-4, -0x1.9e389cp+3}, {0, 1}},
  {{-0x1.47e576p+0, 0x1.306e5p+3, -0x1.3c1f7p+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.47e576p+0, -0x1.1d7e08p-1, -0x1.95f8b2p+3}, {0, 1}},
  {{-0x1.8d4de6p+0, 0x1.1d638p+3, -0x1.3826f8p+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.8d4de6p+0, -0x1.271588p+0, -0x1.8e07bep+3}, {0, 1}},
  {{-0x1.cb8d6p+0, 0x1.0b8566p+3, -0x1.346c34p+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.cb8d6p+0, -0x1.b6064cp+0, -0x1.86923ap+3}, {0, 1}},
  {{-0x1.05f79ep+1, 0x1.f76bdp+2, -0x1.319742p+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.05f79ep+1, -0x1.1a412p+1, -0x1.80e854p+3}, {0, 1}},
  {{-0x1.054eaap+1, 0x1.cf474cp+2, -0x1.34378cp+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.054eaap+1, -0x1.6a8a26p+1, -0x1.8628e8p+3}, {0, 1}},
  {{-0x1.1f245ep+1, 0x1.aa701cp+2, -0x1.31f26p+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.1f245ep+1, -0x1.b4388ap+1, -0x1.819e8ep+3}, {0, 1}},
  {{-0x1.1a7cf8p+1, 0x1.64ff8p+2, -0x1.3b1508p+4}, {0x0p+0, -0x1.c500ccp-1, 0x1.dd359ap-2}, 1, 0, {-0x1.1a7cf8p+1, -0x1.1f8cep+2, -0x1.93e3ep+3}, {0, 1}},
};

// Replays the recorded strokes; the first failure names its stroke.
void replayStrokes(trelGravity *unit, int *applied) {
  // Taken from the table itself, so rows can be added or removed without touching the loop.
  int n = (int)(sizeof(playedStrokes) / sizeof(playedStrokes[0]));
  // The order of the rows matters, since nothing is reset between them: each stroke works on the
  // mesh left by those before it. The opening rows repeat one and the same pull, yet each of them
  // meets ground that is already higher.
  for (int i = 0; i < n; i++) {
    const PlayedStroke &s = playedStrokes[i];
    // Opened before the border crossing, so that messages from streaming and from placing the unit
    // are checked along with those of the stroke.
    testing::internal::CaptureStdout();
    // True only where the table changes chunk. The other rows keep the loaded chunks and the
    // filled slots as they are.
    if (unit->chunkCoords[0] != s.chunk[0] || unit->chunkCoords[1] != s.chunk[1]) {
      unit->chunkCoords[0] = s.chunk[0];
      unit->chunkCoords[1] = s.chunk[1];
      // Needs the new coordinates already set, because it loads the chunks around the centre it is
      // given. The arguments 6 and 0 are the view radius and saving switched off, so the replay
      // does not ask for chunks to be saved as they are dropped.
      walkOverEdge(unit->chunkCoords, 6, teras, 0);  // the streaming step of the border crossing
      // Has to follow the streaming: until then the slots name the chunks around the old centre,
      // and the brush would edit those with a ray given in the new chunk's frame.
      fillTerArray(unit, teras);
    }
    // Done after the chunk change, as the recorded position belongs to the frame of the row's
    // chunk.
    for (int k = 0; k < 3; k++) unit->position[k] = s.unitAt[k];
    // The position was written directly, and the last stroke may have moved, removed or renumbered
    // faces. This finds the unit's place on the present mesh again before the brush relies on it.
    settrelGravity(unit, teras);
    grandBrush(s.loc, s.vec, unit, s.push, s.editType, 0.05f);
    // The capture is closed before the first ASSERT. A failing ASSERT returns at once, and a
    // capture left open would abort the next test that starts one.
    std::string out = testing::internal::GetCapturedStdout();
    *applied += out.find("faceToList4()") != std::string::npos ? 1 : 0;
    // Checked after each stroke and not once at the end, because a later stroke could hide the
    // damage or spread it far from where it began. The helper returns the offending lines, so a
    // failure shows them directly.
    ASSERT_EQ(edBugLines(out), "") << "stroke " << i;
    // The brush's own report of open edges. The whole output is attached, as the lines before a
    // gap tell which faces were being changed.
    ASSERT_EQ(out.find("\tGAP"), std::string::npos) << "stroke " << i << ":\n" << out;
    // A second, independent look at the mesh in all seven slots, which does not depend on what the
    // brush chose to print.
    ASSERT_EQ(edCheckSurface(unit->terArray), "") << "stroke " << i;
  }
}

// Builds a new flat world for each test. Both tests replay the full table, so they must not share
// ground: the recorded rays and positions fit only when the strokes start from the untouched mesh.
class EditingCorner : public testing::Test {
 protected:
  void SetUp() override {
    // The starting height is of no importance here, since the replay writes the unit's position
    // before every stroke.
    unit = edMakeUnit(0, 0, 0);
    testing::internal::CaptureStdout();
    edStartWorld(&unit);
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override { edEndWorld(); }
  trelGravity unit;
};

}  // namespace

TEST_F(EditingCorner, PlayedStrokesAtThreeChunkCornersReportNoImpossibleState) {
  // Passed as a pointer because ASSERT macros work only in functions returning void, so
  // replayStrokes cannot return the count.
  int applied = 0;
  replayStrokes(&unit, &applied);
  // Strokes that miss the ground or are out of reach also print no bug lines, so the checks in the
  // replay would pass on them. This demands that more than 30 strokes got as far as selecting
  // faces.
  EXPECT_GT(applied, 30) << "the replay no longer reaches the ground it was recorded on";
}

// The walker's edge crossing looks for the edge in the same neighbours: on the sculpted corner, every border
// edge of the unit's chunk leads on to a face, with no impossible state reported on the way.
TEST_F(EditingCorner, EveryBorderEdgeOfTheSculptedCornerLeadsOnWithoutABugLine) {
  int applied = 0;
  replayStrokes(&unit, &applied);
  // A failed ASSERT inside replayStrokes leaves only that function. Without this return the loop
  // below would walk over a mesh already known to be broken and bury the first failure under many
  // others.
  if (HasFatalFailure()) return;
  // Copied by value, because a crossing can change the unit's chunk coordinates.
  const int home[2] = {unit.chunkCoords[0], unit.chunkCoords[1]};
  // Held on its own for the whole loop: after a crossing the unit's slot 0 may name a neighbour,
  // while the faces counted and examined are still those of this chunk.
  trelTerrain *centre = unit.terArray[0];
  ASSERT_NE(centre, nullptr);
  int border = 0;
  for (int f = 0; f < centre->numFaces; f++) {
    // Values 1 to 3 are the unit's states for standing on an edge, one for each side of the face.
    for (int type = 1; type <= 3; type++) {
      const int *is = terFaceVertIs(centre, f);
      // Maps the state to the two ends of its edge: 1 is corners 0 and 1, 2 is corners 0 and 2, 3
      // is corners 1 and 2. For a face (10, 11, 12) that gives 10-11, 10-12 and 11-12.
      int a = type == 3 ? is[1] : is[0], b = type == 1 ? is[1] : is[2];
      // Asks for another face of the same chunk on this edge; f is passed so that the face does
      // not find itself. Only edges without such a partner need a neighbouring chunk.
      if (adjFaceChunk(&unit, centre, a, b, f)) continue;  // an inner edge
      border++;
      // Undoes the previous crossing, which may have left the unit in a neighbour. The slots are
      // filled again after the coordinates, so that both describe the home chunk when adjFace
      // starts.
      unit.chunkCoords[0] = home[0];
      unit.chunkCoords[1] = home[1];
      fillTerArray(&unit, teras);
      unit.faceIndex = f;
      unit.typeIndex = type;
      // The same weights for every edge, so the outcome depends on the mesh and not on where the
      // last crossing ended.
      unit.barys[0] = unit.barys[1] = 0.25f;
      // One capture per edge, so that a message can be tied to the face and edge type that caused
      // it.
      testing::internal::CaptureStdout();
      adjFace(&unit, teras);
      std::string out = testing::internal::GetCapturedStdout();
      // EXPECT and not ASSERT: the loop goes on, and one run lists every edge that fails.
      EXPECT_EQ(edBugLines(out), "") << "face " << f << " edge type " << type;
      // Looked for separately, so that an edge with nowhere to lead fails the test even if
      // edBugLines does not count this message.
      EXPECT_EQ(out.find("adjFace(): the chunk across"), std::string::npos) << "face " << f << " type " << type;
    }
  }
  // Guards against a loop that skipped everything as inner edges. The flat chunk has 6 sides of 6
  // edges, 36 in all; the strokes may change that number, so only a low bound is asked for.
  EXPECT_GT(border, 10);
  // The last crossing may have ended in a neighbour, so the unit and its slots are brought back to
  // the home chunk before the world is taken down.
  unit.chunkCoords[0] = home[0];
  unit.chunkCoords[1] = home[1];
  fillTerArray(&unit, teras);
}
