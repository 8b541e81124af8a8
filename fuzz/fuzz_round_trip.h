#pragma once
// The property the record fuzz targets check on every input that loads whole:
// what the runtime saves of it loads whole again and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/data_object.h"
#include "data/stage_bounds.h"

// The bytes as a whole block: a copy element by element would go through the
// sanitizers' hooks one byte at a time.
template <class T>
std::vector<uint8_t> FuzzSavedBytes(T& record) {
  DataFilePtr f = OpenDataMemoryWrite();
  record.Save(*f);
  CloseDataFile(f);
  return f->Bytes();
}

// The catalogue sizes the fuzzed records are checked against.
inline StageBounds FuzzCatalogue() {
  StageBounds b;
  b.landCount = 6;
  b.itemCount = 5;
  b.friendCount = 3;
  b.skillCount = 4;
  return b;
}

// Aborts (a finding) when `loaded` is no fixed point of save and load.
template <class T>
void CheckSaveLoadFixedPoint(T& loaded) {
  const std::vector<uint8_t> once = FuzzSavedBytes(loaded);
  DataFilePtr again = OpenDataMemoryRead(once.data(), once.size());
  T back;
  back.Load(*again);
  if (again->Damaged() || FuzzSavedBytes(back) != once) std::abort();
}
