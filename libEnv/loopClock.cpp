// loopClock: the main loop's schedule: when a tic pass is due, the next tic's time, how long to sleep.
#include "loopClock.h"

const unsigned int loopClockMaxSleep = 10;

int loopClockMsPerTic(int ticksPerSecond) { return ticksPerSecond > 0 ? 1000 / ticksPerSecond : 1000; }

// Signed distance from b to a on a wrapping clock.
static int clockAfter(unsigned int a, unsigned int b) { return (int)(a - b); }

int loopClockTake(unsigned int now, unsigned int *nextTick, int mpt) {
  if (clockAfter(now, *nextTick) < 0) return 0;
  unsigned int step = mpt > 0 ? (unsigned int)mpt : 1u;
  unsigned int onGrid = *nextTick + step;
  *nextTick = clockAfter(onGrid, now) > 0 ? onGrid : now + step;
  return 1;
}

unsigned int loopClockSleep(unsigned int now, unsigned int nextTick) {
  int left = clockAfter(nextTick, now);
  if (left <= 0) return 0;
  return (unsigned int)left < loopClockMaxSleep ? (unsigned int)left : loopClockMaxSleep;
}
