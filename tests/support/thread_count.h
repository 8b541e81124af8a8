#pragma once
// How many threads the system lists for this process, counted the way a
// close's promise is stated: a thread that has ended but is not yet taken off
// the list still counts.
#include <cstddef>
#include <filesystem>

inline size_t ListedThreads() {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)e;
    ++n;
  }
  return n;
}
