#pragma once
// The days of the daily road: a day is written YYYY-MM-DD (UTC), and each day's road comes from a
// random seed made from the day alone, so every player meets the same road on the same day.
#include <cstdint>
#include <string>
#include <string_view>

namespace daily {

/// Days since 1970-01-01 of a YYYY-MM-DD text; false for anything else, a day that does not
/// exist (2026-02-30) included. Years 2000 to 9999.
bool ParseDay(std::string_view text, int& daysSinceEpoch);
/// The YYYY-MM-DD text of a day.
std::string FormatDay(int daysSinceEpoch);
/// Today, by the UTC calendar: the day changes for every player at the same moment.
std::string Today();
/// The random seed of a day's road and traffic.
uint64_t SeedOf(int daysSinceEpoch);
/// The gap label: signed, one decimal, " M" ("+12.4 M", "−3.1 M" with a minus sign); a gap that
/// shows as zero is "+0.0 M".
std::string GapText(double metres);

}  // namespace daily
