// unitControl: turns the held keys into the walking unit's velocity and step length for this tic.
#ifndef VIZ_UNIT_CONTROL_H
#define VIZ_UNIT_CONTROL_H

#include "trelGravity.h"

// Stateless: reads the held-key flags of input.h, the settings littleG and jumpScale, and turns myCam's yaw.

// Least y of a face's unit normal for the face to be walkable (about 44.8 degrees).
const double unitWalkableNormY = 0.71;

// Called once per tic, right before gravMoveStart: turning, gravity in the air, sliding off steep faces,
// walking, braking and jumping.
void constructMoveVect(trelGravity *gravMem);

#endif
