#pragma once

#include <cstddef>

namespace cd {

/// Bytes of this process now in memory (its resident set), from /proc/self/statm; 0 where that
/// cannot be read. For saying what a library's start added, measured around it.
size_t ResidentBytes();
/// The part of it that is the process's own memory, not pages of files (code, libraries) or
/// shared with other processes; 0 where that cannot be read.
size_t PrivateResidentBytes();

/// Gives the pages of heap memory that was freed back to the system. The C library keeps freed
/// blocks for the next allocation, and the ones between live blocks stay in memory until asked:
/// after a scene's load (its file parsed, the driver's shaders compiled) that is a megabyte or
/// two. Nothing where the C library has no such call.
void ReleaseFreeMemory();

}  // namespace cd
