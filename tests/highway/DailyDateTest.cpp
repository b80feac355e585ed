// The daily road's days and its gap label.
#include <gtest/gtest.h>

#include "Scripts/Highway/Daily/DailyDate.h"

namespace {

TEST(DailyDate, GapLabel) {
  const struct {
    double metres;
    const char* shown;
  } cases[] = {
      {12.4, "+12.4 M"},      {-3.1, "\u22123.1 M"},      {0, "+0.0 M"},
      {-0.04, "+0.0 M"},      {0.04, "+0.0 M"},           {0.05, "+0.1 M"},
      {-0.05, "\u22120.1 M"}, {12.25, "+12.3 M"},         {-12.25, "\u221212.3 M"},
      {1234.56, "+1234.6 M"}, {-987.65, "\u2212987.7 M"},
  };
  for (const auto& c : cases) EXPECT_EQ(daily::GapText(c.metres), c.shown) << c.metres;
}

TEST(DailyDate, Days) {
  int d = 0;
  ASSERT_TRUE(daily::ParseDay("1970-01-01", d) == false) << "before 2000 is no daily road";
  for (const char* day : {"2000-01-01", "2024-02-29", "2026-12-24", "2026-12-31", "9999-12-31"}) {
    ASSERT_TRUE(daily::ParseDay(day, d)) << day;
    EXPECT_EQ(daily::FormatDay(d), day);
  }
  // Each entry breaks the form or the calendar: 2026 is no leap year, April ends at 30, and a sign
  // may not stand where a digit belongs.
  for (const char* bad : {"", "2026-12-4", "2026/12/24", "2026-13-01", "2026-02-29", "2026-04-31",
                          "2026-00-10", "2026-12-00", " 2026-12-24", "2026-12-24x", "+026-12-24"})
    EXPECT_FALSE(daily::ParseDay(bad, d)) << "'" << bad << "'";
  int a = 0, b = 0;
  ASSERT_TRUE(daily::ParseDay("2026-12-31", a));
  ASSERT_TRUE(daily::ParseDay("2027-01-01", b));
  EXPECT_EQ(b - a, 1) << "days count across the year";
  EXPECT_NE(daily::SeedOf(a), daily::SeedOf(b));
  // Today depends on the clock, so only its form is checked.
  EXPECT_TRUE(daily::ParseDay(daily::Today(), d));
}

}  // namespace
