#include "platform/core/Resident.h"

#include <unistd.h>

#include <cstdio>

namespace cd {

size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const bool read = std::fscanf(f, "%lu %lu", &size, &resident) == 2;
  std::fclose(f);
  const long page = sysconf(_SC_PAGESIZE);
  return read && page > 0 ? size_t(resident) * size_t(page) : 0;
}

}  // namespace cd
