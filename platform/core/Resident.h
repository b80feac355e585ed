#pragma once

#include <cstddef>

namespace cd {

/// Bytes of this process now in memory (its resident set), from /proc/self/statm; 0 where that
/// cannot be read. For saying what a library's start added, measured around it.
size_t ResidentBytes();

}  // namespace cd
