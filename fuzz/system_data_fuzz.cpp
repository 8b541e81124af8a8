// System.dat comes from the game folder: any bytes must load without harm, and
// what loads must save and load again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/system_data.h"

namespace {
std::vector<uint8_t> Saved(SystemData& s) {
  DataFilePtr f = OpenDataMemoryWrite();
  s.Save(*f);
  CloseDataFile(f);
  return f->Bytes();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DataFilePtr in = OpenDataMemoryRead(data, size);
  if (!in) return 0;
  SystemData s;
  s.Load(*in);
  if (in->Damaged()) return 0;
  std::vector<uint8_t> first = Saved(s);
  SystemData again;
  DataFilePtr back = OpenDataMemoryRead(first.data(), first.size());
  again.Load(*back);
  if (back->Damaged() || Saved(again) != first) std::abort();
  return 0;
}
