// Events (StartEvent.dat, and the events inside stage files) come from the
// game's author: any bytes must load without a crash or an allocation beyond
// the file; every command then carries exactly the parameters its type has, and
// an event that loads must save as a fixed point of load and save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/event_data.h"
#include "fuzz/fuzz_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StageBoundsScope scope(FuzzCatalogue());

  DataFilePtr f = OpenDataMemoryRead(data, size);
  if (!f) return 0;
  Event event;
  event.Load(*f);
  for (const EventPage& page : event.m_Pages)
    for (const EventAct& act : page.m_Acts) {
      if (act.m_nType < 0 || act.m_nType >= EVENTCMD_COUNT) std::abort();
      if (act.m_nValParam.count() != EventCmdTable[act.m_nType].nIntParam) std::abort();
      if (act.m_StrParam.count() != EventCmdTable[act.m_nType].nStrParam) std::abort();
    }
  if (f->Damaged()) return 0;
  CheckSaveLoadFixedPoint(event);
  return 0;
}
