// Stage files come from the game's author: any bytes must load or be refused
// without a crash or an allocation beyond the file, and a stage that loads must
// save as a fixed point of load and save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/stage_data.h"

namespace {
std::string Saved(StageData& s) {
  DataFilePtr f = OpenDataMemoryWrite();
  s.Save(*f);
  CloseDataFile(f);
  return std::string(f->Bytes().begin(), f->Bytes().end());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StageBounds catalogue;
  catalogue.landCount = 6;
  catalogue.itemCount = 5;
  catalogue.friendCount = 3;
  catalogue.skillCount = 4;
  StageBoundsScope scope(catalogue);

  DataFilePtr f = OpenDataMemoryRead(data, size);
  if (!f) return 0;
  StageData stage;
  stage.Load(*f);
  if (f->Damaged()) return 0;
  std::string once = Saved(stage);
  DataFilePtr again = OpenDataMemoryRead(once.data(), once.size());
  StageData back;
  back.Load(*again);
  if (again->Damaged() || Saved(back) != once) std::abort();
  return 0;
}
