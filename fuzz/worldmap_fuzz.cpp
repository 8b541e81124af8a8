// WorldMap.dat comes from the game's author: any bytes must load or be refused
// without a crash or an allocation beyond the file, and a world map that loads
// must save as a fixed point of load and save.
#include <cstddef>
#include <cstdint>

#include "data/worldmap_data.h"
#include "fuzz/fuzz_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DataFilePtr f = OpenDataMemoryRead(data, size);
  if (!f) return 0;
  WorldMapData map;
  map.Load(*f);
  if (f->Damaged()) return 0;
  CheckSaveLoadFixedPoint(map);
  return 0;
}
