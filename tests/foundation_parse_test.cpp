// Lines and whole-field numbers: what the structures and items files accept, and what they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "trelParse.h"

namespace {

struct IntCase {
  const char *text;
  long lo, hi;
  int ok, value;
};

TEST(TrelParse, IntsAreTakenWholeAndWithinTheirBounds) {
  const IntCase cases[] = {
      {"0", 0, 10, 1, 0},
      {"10", 0, 10, 1, 10},
      {"-7", -10, 10, 1, -7},
      {"11", 0, 10, 0, 0},           // above the bound
      {"-1", 0, 10, 0, 0},           // below it
      {"", 0, 10, 0, 0},             // an empty field is no number
      {"3x", 0, 10, 0, 0},           // trailing characters
      {"3 ", 0, 10, 0, 0},
      {"2147483647", -2147483647L - 1, 2147483647L, 1, 2147483647},
      {"-2147483648", -2147483647L - 1, 2147483647L, 1, -2147483647 - 1},
      {"99999999999999999999", -2147483647L - 1, 2147483647L, 0, 0},  // out of range for long
      {"0x10", 0, 100, 0, 0},        // decimal only
  };
  for (const IntCase &c : cases) {
    int out = -12345;
    EXPECT_EQ(trelParseInt(c.text, c.lo, c.hi, &out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : -12345) << '"' << c.text << "\": a refused field leaves the value alone";
  }
  int out = 5;
  EXPECT_EQ(trelParseInt(nullptr, 0, 10, &out), 0);
}

TEST(TrelParse, FloatsAreTakenWholeAndFinite) {
  struct {
    const char *text;
    int ok;
    float value;
  } cases[] = {
      {"1.5", 1, 1.5f},  {"-0.25", 1, -0.25f}, {"1e3", 1, 1000.0f},
      {"0.800000012", 1, 0.800000012f},  // the files' %.9g gives floats back exactly
      {"", 0, 0.0f},     {"1.5x", 0, 0.0f},    {"nan", 0, 0.0f}, {"inf", 0, 0.0f}, {"1e40", 0, 0.0f},
  };
  for (const auto &c : cases) {
    float out = -3.0f;
    EXPECT_EQ(trelParseFloat(c.text, &out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : -3.0f) << '"' << c.text << '"';
  }
}

TEST(TrelParse, LinesLoseTheirEndsAndTheLastNeedsNone) {
  struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},         // a file written on another system; the last line unended
      {"\n\nx", {"", "", "x"}},       // empty lines are lines
      {"a\rb\n", {"a\rb"}},           // only a carriage return before the end goes
  };
  for (const auto &c : cases) {
    std::vector<std::string> got;
    size_t at = 0;
    std::string line;
    while (trelNextLine(c.text, &at, &line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << '"' << c.text << '"';
  }
}

}  // namespace
