// loopClock: the main loop's schedule: when a tic pass is due, the next tic's time, how long to sleep.
#include "loopClock.h"

// Deadlines are compared by signed difference. The tic functions work on a deadline the caller
// keeps, the frame functions on a loopFrameClock that loopClockFrameStart fills first. A take
// moves its deadline only when it returns 1.
const unsigned int loopClockMaxSleep = 10;

// A rate above 1000 gives 0, which loopClockTake steps as 1 ms.
int loopClockMsPerTic(int ticksPerSecond) { return ticksPerSecond > 0 ? 1000 / ticksPerSecond : 1000; }

// Signed distance from b to a on a wrapping clock.
static int clockAfter(unsigned int a, unsigned int b) { return (int)(a - b); }

int loopClockTake(unsigned int now, unsigned int *nextTick, int mpt) {
  if (clockAfter(now, *nextTick) < 0) return 0;
  unsigned int step = mpt > 0 ? (unsigned int)mpt : 1u;
  // With nextTick 100 and mpt 50, a pass at 120 sets 150; one at 160 sets 210.
  unsigned int onGrid = *nextTick + step;
  *nextTick = clockAfter(onGrid, now) > 0 ? onGrid : now + step;
  return 1;
}

unsigned int loopClockSleep(unsigned int now, unsigned int nextTick) {
  int left = clockAfter(nextTick, now);
  if (left <= 0) return 0;
  return (unsigned int)left < loopClockMaxSleep ? (unsigned int)left : loopClockMaxSleep;
}

float loopClockAlpha(unsigned int now, unsigned int nextTick, int mpt) {
  if (mpt <= 0) return 1.0f;
  // With nextTick 150, mpt 50 and now 120, since is 20 and the result 0.4.
  int since = clockAfter(now, nextTick - (unsigned int)mpt);
  if (since <= 0) return 0.0f;
  if (since >= mpt) return 1.0f;
  return (float)since / (float)mpt;
}

void loopClockFrameStart(loopFrameClock *clock, unsigned int now, int rate) {
  clock->next = now;
  clock->rem = 0;
  clock->rate = rate > 0 ? rate : 1;
}

int loopClockFrameTake(loopFrameClock *clock, unsigned int now) {
  if (clockAfter(now, clock->next) < 0) return 0;
  int rate = clock->rate > 0 ? clock->rate : 1;
  unsigned int step = 1000u / (unsigned int)rate;
  // At rate 60 rem runs 40, 80 - 60 = 20, 60 - 60 = 0, giving steps of 16, 17 and 17 ms.
  clock->rem += 1000 % rate;
  if (clock->rem >= rate) {
    clock->rem -= rate;
    step++;
  }
  unsigned int onGrid = clock->next + step;
  if (clockAfter(onGrid, now) > 0) {
    clock->next = onGrid;
  } else {
    clock->next = now + 1000u / (unsigned int)rate;
    clock->rem = 0;
  }
  return 1;
}

unsigned int loopClockFrameWait(const loopFrameClock *clock, unsigned int now) {
  int left = clockAfter(clock->next, now);
  return left > 0 ? (unsigned int)left : 0u;
}
