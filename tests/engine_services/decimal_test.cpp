// Decimal numbers as the sprite-frame lists and the command line read them, the same on every
// standard library.
#include "engine/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Decimal, PlainNumbersAreReadUpToTheirEndAndEverythingElseIsRefused) {
  struct Case {
    std::string text;
    std::size_t used;  // 0: refused
    double value;
  };
  const Case cases[] = {
      {"12", 2, 12},        {"-0.5,3", 4, -0.5},  {".25}", 3, 0.25},   {"1e3", 3, 1000},
      {"2.5E-1x", 6, 0.25}, {"7.", 2, 7},         {"", 0, 0},          {" 1", 0, 0},
      {"+1", 0, 0},         {"0x10", 0, 0},       {"inf", 0, 0},       {"-nan", 0, 0},
      {"1e999", 0, 0},      {"-", 0, 0},          {"abc", 0, 0},       {std::string(70, '1'), 0, 0},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(eng::readDecimal(c.text, value), c.used) << c.text;
    EXPECT_DOUBLE_EQ(value, c.used ? c.value : -99) << c.text;
  }
  // Not a NUL-ended string: the view's end is the end.
  const std::string text = "3.75";
  double value = 0;
  EXPECT_EQ(eng::readDecimal(std::string_view(text).substr(0, 3), value), 3u);
  EXPECT_DOUBLE_EQ(value, 3.7);
}

}  // namespace
