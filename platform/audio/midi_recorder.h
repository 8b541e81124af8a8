#pragma once
// The headless stand-in for the synthesiser: it keeps every message a MIDI
// stream sends, with the stream's sample time, so that tests can check what was
// played and when. Install it with MidiUseRecorder (midi_device.h).
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/types.h"

class MidiRecorder {
 public:
  struct Entry {
    int stream;               // streams are numbered 0, 1, ... in the order they opened on this recorder
    uint64_t frame;           // the stream's sample time of the message
    std::vector<BYTE> bytes;  // a channel message (2 or 3 bytes) or a whole F0 ... F7 message
  };

  // Any thread.
  void Add(int stream, uint64_t frame, const BYTE* bytes, size_t n);
  std::vector<Entry> Take();
  int NextStreamNumber();

 private:
  std::mutex lock_;
  std::vector<Entry> entries_;
  int streams_ = 0;
};
