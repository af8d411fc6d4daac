// Notice lines for the player: how long each kind is shown, repeats folded, the oldest info line going first.
#include <gtest/gtest.h>

#include <string>

#include "logNotice.h"

namespace {

unsigned fakeNow = 0;
// Time moves only when a test adds to fakeNow, so ages are exact to the millisecond and nothing
// sleeps.
unsigned fakeClock(void) { return fakeNow; }

struct NoticeTest : ::testing::Test {
  void SetUp() override {
    logNoticeReset();
    logNoticeClock = fakeClock;
    fakeNow = 4000000000u;  // near the wrap of the ms clock
  }
  void TearDown() override { logNoticeReset(); }
  // Joins the shown lines in the order logNoticeShown gives them, with a bar between neighbours
  // and none at the end, so one comparison checks text, order and count.
  std::string shownText() {
    const logNoticeLine *l[logNoticeMax] = {};
    int n = logNoticeShown(fakeNow, l, logNoticeMax);
    std::string s;
    for (int i = 0; i < n; i++) s += std::string(l[i]->text) + (i + 1 < n ? "|" : "");
    return s;
  }
};

TEST_F(NoticeTest, EachKindLastsItsTimeAndFadesAtTheEnd) {
  logNoticeInfo("Saved %d chunks", 91);
  logNoticeFault("Cannot save %s: %s", "world/00", "permission denied");
  EXPECT_EQ(shownText(), "Saved 91 chunks|Cannot save world/00: permission denied");
  const logNoticeLine *l[logNoticeMax] = {};
  ASSERT_EQ(logNoticeShown(fakeNow, l, logNoticeMax), 2);
  EXPECT_FLOAT_EQ(logNoticeAlpha(l[0], fakeNow), 1.0f);
  // Half the fade time is left, hence an alpha of 0.5; the next step of a whole fade lands half a
  // fade past the info line's end, while the fault must still show.
  fakeNow += logNoticeInfoMs - logNoticeFadeMs / 2;  // past the wrap of the clock too
  EXPECT_NEAR(logNoticeAlpha(l[0], fakeNow), 0.5f, 0.01f);
  fakeNow += logNoticeFadeMs;
  EXPECT_EQ(shownText(), "Cannot save world/00: permission denied");
  fakeNow += logNoticeFaultMs;
  EXPECT_EQ(shownText(), "");
}

TEST_F(NoticeTest, TheSameLineAgainIsCountedAndStartsAgain) {
  logNoticeFault("Cannot save world/00");
  // The first fault has 10 ms left here, so it can outlive the later logNoticeInfoMs step only if
  // the repeat restarts its time.
  fakeNow += logNoticeFaultMs - 10;
  logNoticeInfo("Undone");
  logNoticeFault("Cannot save world/00");
  const logNoticeLine *l[logNoticeMax] = {};
  ASSERT_EQ(logNoticeShown(fakeNow, l, logNoticeMax), 2);
  EXPECT_EQ(std::string(l[1]->text), "Cannot save world/00") << "the repeated line moves to the newest place";
  EXPECT_EQ(l[1]->repeats, 2);
  fakeNow += logNoticeInfoMs;
  EXPECT_EQ(shownText(), "Cannot save world/00") << "its time started again";
}

TEST_F(NoticeTest, WhenFullTheOldestInfoLineGoesBeforeAnyFault) {
  logNoticeFault("fault 0");
  // With the fault this is one line more than fits, so exactly one must go: info 0.
  for (int i = 0; i < logNoticeMax; i++) logNoticeInfo("info %d", i);
  std::string s = shownText();
  EXPECT_NE(s.find("fault 0"), std::string::npos) << s;
  EXPECT_EQ(s.find("info 0|"), std::string::npos) << s;
  // No info line is left to give way in the end, so older faults go; the last index, 2 *
  // logNoticeMax - 1, is 11 for a maximum of 6.
  for (int i = 0; i < 2 * logNoticeMax; i++) logNoticeFault("f%d", i);
  const logNoticeLine *l[logNoticeMax] = {};
  EXPECT_EQ(logNoticeShown(fakeNow, l, logNoticeMax), logNoticeMax);
  EXPECT_EQ(std::string(l[logNoticeMax - 1]->text), "f11");
}

TEST_F(NoticeTest, ALongLineIsCutNotOverrun) {
  std::string longText(3 * logNoticeChars, 'x');
  logNoticeInfo("%s", longText.c_str());
  // One of the logNoticeChars places holds the terminating zero.
  EXPECT_EQ(shownText().size(), (size_t)logNoticeChars - 1);
}

}  // namespace
