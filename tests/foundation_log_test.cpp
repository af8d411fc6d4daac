// Tests of the log files: time stamps across the window, day and year edges, numbering and appends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "logToFile.h"

namespace {

// The stamp line secondsToTimeFile writes, without its trailing empty line.
std::string stampOf(long long seconds) {
  char buf[128] = {0};
  FILE *mem = fmemopen(buf, sizeof buf - 1, "w");
  testing::internal::CaptureStdout();
  secondsToTimeFile(seconds, mem);
  testing::internal::GetCapturedStdout();
  fclose(mem);
  std::string s(buf);
  EXPECT_EQ(s.size() >= 2 ? s.substr(s.size() - 2) : s, "\n\n");
  return s.substr(0, s.find('\n'));
}

// A moment (seconds since the epoch, UTC) and the stamp it must print.
struct StampCase {
  int t;
  const char *want;
};

TEST(LogStamp, FixedShiftAndYearlyWindow) {
  const StampCase cases[] = {
      {1582977600, "2020-02-29 08:00:00"},  // inside the window: the fixed shift only
      {1593604800, "2020-07-01 08:00:00"},
      {1579089600, "2020-01-15 07:00:00"},  // January: one hour more
      {1581316200, "2020-02-10 01:30:00"},  // window opens on 10 February after 02:59:59
      {1581317999, "2020-02-10 01:59:59"},
      {1581318000, "2020-02-10 03:00:00"},
      {1581319800, "2020-02-10 03:30:00"},
      {1601791199, "2020-10-04 01:59:59"},  // and closes on 4 October at 02:00
      {1601791200, "2020-10-04 01:00:00"},
      {1604203200, "2020-10-31 23:00:00"},  // 1 November 00:00 moves back into October
      {1609455600, "2020-12-31 18:00:00"},
  };
  for (const StampCase &c : cases) EXPECT_EQ(stampOf(c.t), c.want) << c.t;
}

TEST(LogStamp, ExtraHourAtMidnightMovesToThePreviousDay) {
  const StampCase cases[] = {
      {1581307200, "2020-02-09 23:00:00"},  // 10 February 00:00, still outside
      {1601872200, "2020-10-04 23:30:00"},  // 5 October 00:30
      {1706760000, "2024-01-31 23:00:00"},  // 1 February 00:00 of a leap year
      {1609475400, "2020-12-31 23:30:00"},  // across the year end
      {1577854799, "2019-12-31 23:59:59"},
      {1577854800, "2020-01-01 00:00:00"},
      {946695600, "1999-12-31 22:00:00"},
      {1583037000, "2020-03-01 00:30:00"},  // inside the window nothing moves
  };
  for (const StampCase &c : cases) EXPECT_EQ(stampOf(c.t), c.want) << c.t;
}

TEST(LogStamp, LeapDaysAndRangeEnds) {
  const StampCase cases[] = {
      {1582949400, "2020-02-29 00:10:00"}, {1709251199, "2024-02-29 19:59:59"},
      {1709265599, "2024-02-29 23:59:59"}, {1677672000, "2023-03-01 08:00:00"},
      {951825600, "2000-02-29 08:00:00"},  {2145916799, "2037-12-31 18:59:59"},
      {0, "1969-12-31 19:00:00"},  // before the epoch in local time: still a proper time of day
  };
  for (const StampCase &c : cases) EXPECT_EQ(stampOf(c.t), c.want) << c.t;
}

// Past 2038 the stamp needs 64 bits, and past 2099 the leap rule of the centuries.
TEST(LogStamp, TimesPast2038) {
  const struct {
    long long t;
    const char *want;
  } cases[] = {
      {2224756800LL, "2040-07-01 08:00:00"},  // read as 32 bits this was 1903
      {4294967296LL, "2106-02-07 01:28:16"},  // 2^32 seconds: outside the window, five hours back
      {4107585600LL, "2100-03-01 08:00:00"},  // 2100 has no 29 February
      {13574606400LL, "2400-02-29 08:00:00"},  // 2400 has one
  };
  for (const auto &c : cases) EXPECT_EQ(stampOf(c.t), c.want) << c.t;
}

// Every day from 1970 to 2099 against the C library's UTC calendar.
TEST(LogCalendar, AgreesWithGregorianFrom1970To2099) {
  const int lastDay = 47481;  // 2099-12-31
  for (int d = 0; d <= lastDay; d++) {
    time_t t = (time_t)d * 86400;
    struct tm tm = {};
    gmtime_r(&t, &tm);
    int y = -1, m = -1, dd = -1;
    produceCalendar(d, &y, &m, &dd);
    ASSERT_EQ(1970 + y, 1900 + tm.tm_year) << d;
    ASSERT_EQ(m, tm.tm_mon) << d;
    ASSERT_EQ(dd, tm.tm_mday - 1) << d;
  }
}

class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/foundation_log_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!oldCwd.empty()) {
      EXPECT_EQ(chdir(oldCwd.c_str()), 0);
    }
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string touch(const std::string &name) {
    std::string p = dir + "/" + name;
    std::ofstream(p) << "x";
    return p;
  }
  static std::string contents(const std::string &p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Numbered logs are made in the working folder, so these tests work from inside it.
  void enter() {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    oldCwd = buf;
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  std::string dir;
  std::string oldCwd;
};

TEST_F(LogFolder, NextNumberSkipsFoldersAndOtherNames) {
  testing::internal::CaptureStdout();
  int empty = fileNameIterator("log", dir.c_str());
  touch("log");
  int bare = fileNameIterator("log", dir.c_str());
  for (const char *n : {"log00", "log01", "log07", "logx9", "log5x", "lo9", "xlog3", "log99999999999"}) touch(n);
  ASSERT_EQ(mkdir((dir + "/log10").c_str(), 0700), 0);
  int next = fileNameIterator("log", dir.c_str());
  int missing = fileNameIterator("log", (dir + "/nope").c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(bare, 1);  // the prefix alone counts as number 0
  EXPECT_EQ(next, 8);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(isDirectory((dir + "/log10").c_str()), 1);
  EXPECT_EQ(isDirectory((dir + "/log07").c_str()), 0);
  EXPECT_EQ(isDirectory((dir + "/nope").c_str()), 0);
}

TEST_F(LogFolder, StartStampsAndAppendsAddNoSeparators) {
  std::string p = dir + "/trace";
  testing::internal::CaptureStdout();
  time_t before = time(nullptr);
  int started = logToFileInit(p.c_str());
  time_t after = time(nullptr);
  logStr("a, ");
  logInt(-3);
  logStr(",\n");
  logFloat(1.5f);
  logPtr(nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(started, 1);
  EXPECT_STREQ(logtoFileFileDir, p.c_str());
  EXPECT_NE(out.find("secondsSinceEpoch: "), std::string::npos);
  EXPECT_NE(out.find("file: 0x"), std::string::npos);

  std::string text = contents(p);
  std::string stamp = text.substr(0, text.find('\n'));
  EXPECT_TRUE(stamp == stampOf((int)before) || stamp == stampOf((int)after)) << stamp;
  char ptr[32] = "";
  snprintf(ptr, sizeof ptr, "%p", (void *)nullptr);
  EXPECT_EQ(text, stamp + "\n\n" + "a, -3,\n1.500000" + ptr);

  // Starting again truncates.
  testing::internal::CaptureStdout();
  logToFileInit(p.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(contents(p).size(), stamp.size() + 2);
}

TEST_F(LogFolder, FailedStartKeepsTheOldLog) {
  std::string p = dir + "/kept";
  std::string longPath = dir + "/" + std::string(300, 'n');
  testing::internal::CaptureStdout();
  ASSERT_EQ(logToFileInit(p.c_str()), 1);
  int noFolder = logToFileInit((dir + "/no/such").c_str());
  int tooLong = logToFileInit(longPath.c_str());
  logStr("still here");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(noFolder, 0);
  EXPECT_EQ(tooLong, 0);
  EXPECT_NE(out.find("error opening file\n"), std::string::npos);
  EXPECT_STREQ(logtoFileFileDir, p.c_str());
  std::string text = contents(p);
  EXPECT_EQ(text.substr(text.size() - 10), "still here");
}

// A log whose stamp cannot be written out (the device is full) is not made current: appends still reach the
// old log, which the caller still trusts.
TEST_F(LogFolder, FailedCloseKeepsTheOldLog) {
  std::string p = dir + "/kept";
  testing::internal::CaptureStdout();
  ASSERT_EQ(logToFileInit(p.c_str()), 1);
  int full = logToFileInit("/dev/full");
  logStr("still here");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(full, 0);
  EXPECT_NE(out.find("logToFileInit(): error writing /dev/full"), std::string::npos) << out;
  EXPECT_STREQ(logtoFileFileDir, p.c_str());
  std::string text = contents(p);
  ASSERT_GE(text.size(), 10u);
  EXPECT_EQ(text.substr(text.size() - 10), "still here");
}

TEST_F(LogFolder, NumberedLogsCountUpInTheWorkingFolder) {
  enter();
  touch("trace03");
  testing::internal::CaptureStdout();
  int first = logToFileInitIterate("trace", ".");
  int second = logToFileInitIterate("trace", ".");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_STREQ(logtoFileFileDir, "trace05");
  EXPECT_NE(out.find("number: 4\n"), std::string::npos);
  EXPECT_NE(out.find("sprintf: trace04\n"), std::string::npos);
  struct stat st = {};
  EXPECT_EQ(stat((dir + "/trace04").c_str(), &st), 0);
  EXPECT_EQ(stat((dir + "/trace05").c_str(), &st), 0);
}

TEST(LogHelpers, CopyCountLeavesNoTerminator) {
  char des[8] = "";
  memset(des, '#', sizeof des);
  EXPECT_EQ(copyCount("abc", des), 3);
  EXPECT_EQ(std::string(des, 4), "abc#");
  EXPECT_EQ(copyCount("", des), 0);
}

}  // namespace
