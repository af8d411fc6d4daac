// loopClock: the main loop's schedule: when a tic pass is due, the next tic's time, how long to sleep.
#ifndef VIZ_LOOP_CLOCK_H
#define VIZ_LOOP_CLOCK_H

// Stateless: the loop owns its deadline (nextTick) and hands it in. Times are milliseconds of one clock
// (SDL's in the program, a simulated one in the tests), compared by difference so a wrapping clock works.

// Longest sleep between two looks at the clock, milliseconds.
extern const unsigned int loopClockMaxSleep;

// Milliseconds per tic for the tic rate, in integer division (50 at 20 tics per second).
int loopClockMsPerTic(int ticksPerSecond);

// 1 when a tic pass is due at now; *nextTick then becomes the next tic's time. An on-time or slightly late
// pass keeps the tics on their 50 ms grid, so waking late does not slow the rate; a pass so late that the
// next grid time has passed as well sets the deadline a whole tic from now: missed tics are not made up.
int loopClockTake(unsigned int now, unsigned int *nextTick, int mpt);

// Milliseconds to sleep at now before looking at the clock again: until the next tic, at most
// loopClockMaxSleep, 0 when a tic is due.
unsigned int loopClockSleep(unsigned int now, unsigned int nextTick);

// How far the time now lies between the last tic (0) and the next (1): where a frame drawn now shows the
// moving things between their state before the last tic's move and after it. Clamped to 0 .. 1.
float loopClockAlpha(unsigned int now, unsigned int nextTick, int mpt);

// Frames, on a grid of their own: rate frames a second (the display's refresh rate), the milliseconds
// spread evenly (16, 17, 17, ... at 60), so the grid holds exactly rate frames in every second it keeps up.
// A frame so late that the next grid time has passed as well starts a new grid from now, as the tics do.
// The loop owns one and hands it in.
struct loopFrameClock {
  unsigned int next;  // time at or after which the next frame may be drawn
  int rem;            // the share of a millisecond the grid owes, in 1/rate ms
  int rate;           // frames per second, at least 1
};
void loopClockFrameStart(loopFrameClock *clock, unsigned int now, int rate);
// 1 when a frame is due at now; the grid then moves on by one frame.
int loopClockFrameTake(loopFrameClock *clock, unsigned int now);
// Milliseconds until the next frame is due at now, 0 when it is.
unsigned int loopClockFrameWait(const loopFrameClock *clock, unsigned int now);

#endif
