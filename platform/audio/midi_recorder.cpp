/*
 * One lock guards both the log and the stream counter, so messages from several threads land in
 * one order.
 */
#include "platform/audio/midi_recorder.h"

void MidiRecorder::Add(int stream, uint64_t frame, const BYTE* bytes, size_t n) {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.push_back(Entry{stream, frame, std::vector<BYTE>(bytes, bytes + n)});
}

std::vector<MidiRecorder::Entry> MidiRecorder::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<Entry> out;
  // Leaves the log empty, so the next Take returns only later messages; stream numbering
  // continues.
  out.swap(entries_);
  return out;
}

int MidiRecorder::NextStreamNumber() {
  std::lock_guard<std::mutex> hold(lock_);
  return streams_++;
}
