#pragma once

#include <cstddef>

namespace cd {

/// Bytes of this process now in memory (its resident set), from /proc/self/statm; 0 where that
/// cannot be read. For saying what a library's start added, measured around it.
size_t ResidentBytes();
/// The part of it that is the process's own memory, not pages of files (code, libraries) or
/// shared with other processes; 0 where that cannot be read.
size_t PrivateResidentBytes();

}  // namespace cd
