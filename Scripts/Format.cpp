#include "Scripts/Format.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace fmt_cd {

std::string F0(double v) {
  const double r = std::round(v);  // halves away from zero
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);  // no "-0"
  return buf;
}

std::string F1(double v) {
  // Round on the decimal digit, not on the binary value's own expansion: 52.25 gives 52.3.
  const double tenths = std::round(v * 10.0);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", tenths == 0 ? 0.0 : tenths / 10.0);
  return buf;
}

std::string Money(int64_t coins) {
  const std::string digits = std::to_string(coins);  // a negative amount keeps its sign: "$-50"
  std::string out = "$";
  if (coins >= 1000 && coins <= 999999) {
    out.append(digits, 0, digits.size() - 3);
    out += ',';
    out.append(digits, digits.size() - 3, 3);
  } else {
    out += digits;
  }
  return out;
}

int32_t StoredRound(double v) {
  const int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  std::fesetround(old);
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return int32_t(r);
}

}  // namespace fmt_cd
