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

#endif
