/*
 * Turns the resident page count from /proc/self/statm into KiB: 250 pages of 4096 bytes give 1000.
 */
#include "app/resident_memory.h"

#include <unistd.h>

#include <cstdio>

long residentKiB() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  long pages = 0, resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}
