// program_loop_test: the main loop's schedule (loopClock) driven by a simulated clock: tics per second at
// light and heavy pass times, sleeps that never run past the next tic, no catching up after an overrun.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "loopClock.h"
#include "settings.h"

namespace {

struct LoopRun {
  std::vector<unsigned int> ticStarts;  // ms after the run's start
  unsigned int longestSleep = 0;
  int sleepsPastTic = 0;  // sleeps that would end after the next tic's time
};

// Runs gLoop's schedule for runMs simulated ms from clock time start: a tic pass costs passMs(tic number),
// and every sleep wakes lateMs late, as SDL_Delay may.
LoopRun runLoop(int mpt, const std::function<unsigned int(int)> &passMs, unsigned int lateMs, unsigned int runMs,
                unsigned int start = 1000) {
  LoopRun run;
  unsigned int now = start;
  unsigned int nextTick = start;  // the first tic is due at once
  while (now - start < runMs) {
    if (loopClockTake(now, &nextTick, mpt)) {
      run.ticStarts.push_back(now - start);
      now += passMs((int)run.ticStarts.size() - 1);
    }
    unsigned int sleep = loopClockSleep(now, nextTick);
    if (sleep > run.longestSleep) run.longestSleep = sleep;
    if (sleep > 0 && (int)(nextTick - (now + sleep)) < 0) run.sleepsPastTic++;
    // A loop that neither tics nor sleeps spins: fail instead of hanging.
    if (sleep == 0 && (int)(now - nextTick) < 0) {
      ADD_FAILURE() << "the loop would spin at " << now - start << " ms";
      break;
    }
    now += sleep > 0 ? sleep + lateMs : 0;
  }
  return run;
}

int ticsBefore(const LoopRun &run, unsigned int ms) {
  int n = 0;
  for (unsigned int t : run.ticStarts) n += t < ms ? 1 : 0;
  return n;
}

struct RateCase {
  const char *what;
  unsigned int passMs;
  unsigned int lateMs;
  unsigned int start;
  int ticsIn10s;
};

// With the program's own tic rate: a pass that fits in a tic keeps 20 per second, however late the sleeps
// wake (below a tic); a pass longer than a tic runs the next one at once, so the rate is 1000 / pass.
const RateCase rateCases[] = {
    {"light pass, punctual wake-ups", 8, 0, 1000, 200},
    {"light pass, wake-ups 1 ms late", 8, 1, 1000, 200},
    {"light pass, wake-ups 3 ms late", 8, 3, 1000, 200},
    {"pass of 30 ms", 30, 1, 1000, 200},
    {"pass of 48 ms, wake-ups 1 ms late", 48, 1, 1000, 200},
    {"light pass on a clock about to wrap", 8, 1, 0xFFFFFFFFu - 4000u, 200},
    {"heavy pass of 60 ms", 60, 1, 1000, 167},
    {"heavy pass of 120 ms", 120, 1, 1000, 84},
};

TEST(LoopClockTest, TicsPerSimulatedSecondAtLightAndHeavyPasses) {
  int mpt = loopClockMsPerTic(ticksPerSecond);
  for (const RateCase &c : rateCases) {
    LoopRun run = runLoop(mpt, [&](int) { return c.passMs; }, c.lateMs, 10000, c.start);
    EXPECT_EQ((int)run.ticStarts.size(), c.ticsIn10s) << c.what;
    EXPECT_LE(run.longestSleep, 10u) << c.what;
    EXPECT_EQ(run.sleepsPastTic, 0) << c.what;
    if (c.passMs < 50) {
      // Every simulated second holds 20 tics, not only the ten-second average.
      for (unsigned int s = 0; s < 10; s++) {
        EXPECT_EQ(ticsBefore(run, (s + 1) * 1000) - ticsBefore(run, s * 1000), 20) << c.what << ", second " << s;
      }
    }
  }
}

TEST(LoopClockTest, AnOverrunTicIsFollowedAtOnceAndNotMadeUp) {
  int mpt = loopClockMsPerTic(ticksPerSecond);
  // Tic 5 takes 120 ms, the others 8 ms.
  LoopRun run = runLoop(mpt, [](int tic) { return tic == 5 ? 120u : 8u; }, 0, 1000);
  ASSERT_GE(run.ticStarts.size(), 8u);
  EXPECT_EQ(run.ticStarts[5], 250u);
  EXPECT_EQ(run.ticStarts[6], 370u) << "the tic after the overrun starts as soon as it ends";
  EXPECT_EQ(run.ticStarts[7], 420u) << "then one tic later, not two or three at once to catch up";
  EXPECT_EQ(ticsBefore(run, 1000), 19) << "the tic the overrun missed is not made up";
}

TEST(LoopClockTest, SleepsOnlyUntilTheNextTicAndAtMost10ms) {
  const struct {
    unsigned int now, nextTick, sleep;
  } cases[] = {{100, 150, 10}, {100, 104, 4}, {100, 101, 1}, {100, 100, 0}, {100, 90, 0}, {0xFFFFFFFEu, 3, 5}};
  for (const auto &c : cases) {
    EXPECT_EQ(loopClockSleep(c.now, c.nextTick), c.sleep) << c.now << " -> " << c.nextTick;
  }
}

}  // namespace
