/*
 * Reads the process's page counts from the kernel, turns them into bytes, and asks glibc to hand
 * freed heap pages back.
 */
#include "platform/core/Resident.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>

namespace cd {

namespace {
// The resident and the shared (file-backed or shared memory) bytes, from /proc/self/statm.
bool Statm(size_t& resident, size_t& shared) {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return false;
  unsigned long size = 0, rss = 0, share = 0;
  // The counts are in pages; the total size is read only to get past it to the other two.
  const bool read = std::fscanf(f, "%lu %lu %lu", &size, &rss, &share) == 3;
  std::fclose(f);
  const long page = sysconf(_SC_PAGESIZE);
  if (!read || page <= 0) return false;
  resident = size_t(rss) * size_t(page);
  shared = size_t(share) * size_t(page);
  return true;
}
}  // namespace

size_t ResidentBytes() {
  size_t resident = 0, shared = 0;
  return Statm(resident, shared) ? resident : 0;
}

size_t PrivateResidentBytes() {
  size_t resident = 0, shared = 0;
  // The comparison keeps the unsigned subtraction from wrapping round when shared is not below
  // resident.
  return Statm(resident, shared) && resident > shared ? resident - shared : 0;
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace cd
