#pragma once
// The game's number formats. "0", "F0" and "f0" give the nearest whole number and "F1" one
// decimal, halves away from zero, with no grouping; money is "$" with a "," before the last three
// digits from 1000 to 999999.
#include <cstdint>
#include <string>

namespace fmt_cd {

/// Nearest whole number, halves away from zero: 2.5 → "3", -2.5 → "-3".
std::string F0(double v);
/// One decimal, halves away from zero: 52.25 → "52.3".
std::string F1(double v);
/// "$950", "$4,500", "$10,000", "$999,999"; below 1000 and above 999999 the plain digits
/// ("$-50", "$1000000").
std::string Money(int64_t coins);
/// A value stored as an integer: nearest, halves to even (2.5 → 2, 3.5 → 4).
int32_t StoredRound(double v);

}  // namespace fmt_cd
