/*
 * Turns dates into whole days since the epoch and back through the standard calendar types, so
 * that day arithmetic and seeding work on a plain integer. The functions share no state, and
 * within the years ParseDay accepts, FormatDay gives back the text it read.
 */
#include "Scripts/Highway/Daily/DailyDate.h"

#include <chrono>
#include <cstdio>

#include "Scripts/Format.h"

namespace daily {

namespace chr = std::chrono;

bool ParseDay(std::string_view s, int& out) {
  // The length is tested first, so the fixed positions read here and below stay inside the text.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  auto digits = [&](size_t from, size_t n, int& v) {
    v = 0;
    for (size_t i = from; i < from + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      v = v * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, m, d;
  if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d) || y < 2000) return false;
  const chr::year_month_day ymd{chr::year(y), chr::month(unsigned(m)), chr::day(unsigned(d))};
  if (!ymd.ok()) return false;
  out = int(chr::sys_days(ymd).time_since_epoch().count());
  return true;
}

std::string FormatDay(int days) {
  const chr::year_month_day ymd{chr::sys_days(chr::days(days))};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()));
  return buf;
}

std::string Today() {
  const auto today = chr::floor<chr::days>(chr::system_clock::now());
  return FormatDay(int(today.time_since_epoch().count()));
}

uint64_t SeedOf(int days) {
  // splitmix64 of the day: neighbouring days give unrelated seeds.
  uint64_t z = uint64_t(int64_t(days)) + 0x9e3779b97f4a7c15ull * 0x5eedull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::string GapText(double metres) {
  std::string n = fmt_cd::F1(metres);
  // A gap of -0.04 rounds to "-0.0" and would otherwise be shown with a minus sign.
  if (n == "-0.0") n = "0.0";
  if (n[0] == '-') return "\u2212" + n.substr(1) + " M";
  return "+" + n + " M";
}

}  // namespace daily
