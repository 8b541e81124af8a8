// Stage files come from the game's author: any bytes must load or be refused
// without a crash or an allocation beyond the file, and a stage that loads must
// save as a fixed point of load and save.
#include <cstddef>
#include <cstdint>

#include "data/stage_data.h"
#include "fuzz/fuzz_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StageBoundsScope scope(FuzzCatalogue());

  DataFilePtr f = OpenDataMemoryRead(data, size);
  if (!f) return 0;
  StageData stage;
  stage.Load(*f);
  if (f->Damaged()) return 0;
  CheckSaveLoadFixedPoint(stage);
  return 0;
}
