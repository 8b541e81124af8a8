// WorldMap.dat comes from the game's author: any bytes must load or be refused
// without a crash or an allocation beyond the file, and a world map that loads
// must save as a fixed point of load and save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/worldmap_data.h"

namespace {
std::string Saved(WorldMapData& w) {
  DataFilePtr f = OpenDataMemoryWrite();
  w.Save(*f);
  CloseDataFile(f);
  return std::string(f->Bytes().begin(), f->Bytes().end());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DataFilePtr f = OpenDataMemoryRead(data, size);
  if (!f) return 0;
  WorldMapData map;
  map.Load(*f);
  if (f->Damaged()) return 0;
  std::string once = Saved(map);
  DataFilePtr again = OpenDataMemoryRead(once.data(), once.size());
  WorldMapData back;
  back.Load(*again);
  if (again->Damaged() || Saved(back) != once) std::abort();
  return 0;
}
