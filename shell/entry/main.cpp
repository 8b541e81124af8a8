#include <cstdio>

// The runtime's entry. Start-up and the scenes are not in place yet; until they
// are, the program says so and ends.
int main() {
  std::fprintf(stderr, "vellumtide: the runtime cannot start a game yet.\n");
  return 0;
}
