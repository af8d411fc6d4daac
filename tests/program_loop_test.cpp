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

// The frame grid: rate frames in every second it keeps up, 16 or 17 ms apart at 60, on a clock about to wrap too.
TEST(LoopClockTest, FramesKeepTheirRateOnTheirOwnGrid) {
  for (unsigned int start : {1000u, 0xFFFFFFFFu - 2500u}) {
    for (int rate : {60, 75, 144, 50}) {
      loopFrameClock frames = {0, 0, 1};
      loopClockFrameStart(&frames, start, rate);
      std::vector<unsigned int> at;
      for (unsigned int now = start; now - start < 3000; now++) {
        if (loopClockFrameTake(&frames, now)) at.push_back(now - start);
      }
      SCOPED_TRACE(::testing::Message() << rate << " a second from " << start);
      for (unsigned int sec = 0; sec < 3; sec++) {
        int n = 0;
        for (unsigned int t : at) n += t >= sec * 1000 && t < (sec + 1) * 1000;
        EXPECT_EQ(n, rate) << "second " << sec;
      }
      for (size_t i = 1; i < at.size(); i++) {
        unsigned int gap = at[i] - at[i - 1];
        EXPECT_TRUE(gap == 1000u / (unsigned)rate || gap == 1000u / (unsigned)rate + 1) << gap;
      }
    }
  }
}

// A frame drawn late (a slow frame) is not followed by a burst of frames to catch up: the grid starts again.
TEST(LoopClockTest, ALateFrameStartsANewGrid) {
  loopFrameClock frames = {0, 0, 1};
  loopClockFrameStart(&frames, 1000, 60);
  EXPECT_TRUE(loopClockFrameTake(&frames, 1000));
  EXPECT_EQ(frames.next, 1016u);
  EXPECT_EQ(loopClockFrameWait(&frames, 1010), 6u);
  EXPECT_FALSE(loopClockFrameTake(&frames, 1015));
  EXPECT_TRUE(loopClockFrameTake(&frames, 1020));  // a little late: still on the grid
  EXPECT_EQ(frames.next, 1033u);
  EXPECT_TRUE(loopClockFrameTake(&frames, 1100));  // two frames late: the next one a frame from now
  EXPECT_EQ(frames.next, 1116u);
  EXPECT_FALSE(loopClockFrameTake(&frames, 1101));
  EXPECT_EQ(loopClockFrameWait(&frames, 1200), 0u);
}

// Where a frame drawn now stands between the last tic (0) and the next (1).
TEST(LoopClockTest, AlphaBetweenTheLastTicAndTheNext) {
  const struct {
    unsigned int now, nextTick;
    float alpha;
  } cases[] = {{1000, 1050, 0.0f}, {1025, 1050, 0.5f}, {1049, 1050, 0.98f}, {1050, 1050, 1.0f},
               {1080, 1050, 1.0f}, {990, 1050, 0.0f},  {5, 20, 0.7f}};  // the last: the clock wrapped
  for (const auto &c : cases) EXPECT_FLOAT_EQ(loopClockAlpha(c.now, c.nextTick, 50), c.alpha) << c.now;
  EXPECT_FLOAT_EQ(loopClockAlpha(100, 150, 0), 1.0f);
}

// The loop as gLoop runs it while something moves: a tic when one is due, a frame when the grid says, sleeping
// until the earlier of the two. The tics keep exactly 20 a second and the frames 60, whatever the frame costs
// below its share of the time.
TEST(LoopClockTest, TicsStayAt20WhileFramesRunAt60) {
  int mpt = loopClockMsPerTic(ticksPerSecond);
  for (unsigned int frameCost : {1u, 5u, 12u}) {
    unsigned int now = 1000, nextTick = 1000;
    loopFrameClock frames = {0, 0, 1};
    loopClockFrameStart(&frames, now, 60);
    int tics = 0, drawn = 0;
    while (now - 1000 < 10000) {
      if (loopClockTake(now, &nextTick, mpt)) tics++;
      if (loopClockFrameTake(&frames, now)) {
        drawn++;
        now += frameCost;
      }
      unsigned int sleep = loopClockSleep(now, nextTick);
      unsigned int untilFrame = loopClockFrameWait(&frames, now);
      if (untilFrame < sleep) sleep = untilFrame;
      now += sleep;  // 0 only when a tic or a frame is due: the next round takes it
    }
    EXPECT_EQ(tics, 200) << frameCost;
    EXPECT_GE(drawn, 598) << frameCost;
    EXPECT_LE(drawn, 601) << frameCost;
  }
}

}  // namespace
