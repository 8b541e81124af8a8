// inspect midi FILE: what the MIDI loader makes of a Standard MIDI file.
#include <cstdio>
#include <string>
#include <vector>

#include "media/music/midi_stream.h"
#include "platform/core/file.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/json.h"

namespace {

int InspectMidi(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: inspect midi FILE\n");
    return 2;
  }
  std::vector<uint8_t> file;
  if (!ReadWholeFile(args[0], file, 16u << 20)) {
    std::fprintf(stderr, "inspect midi: cannot read %s\n", args[0].c_str());
    return 1;
  }
  std::vector<BYTE> image;
  std::string reason;
  // One call both checks the file and builds the event image that the loop below walks; on refusal
  // it fills in the reason, which is CP932 text.
  bool ok = MidiStream::CheckHeader(file.data(), file.size(), args[0], image, &reason);
  std::string out;
  JsonWriter j(out);
  j.BeginObject();
  j.Key("file");
  j.String(args[0]);
  j.Key("ok");
  j.Bool(ok);
  if (!ok) {
    j.Key("refused");
    j.StringCp932(reason);
  } else {
    // Header numbers are big-endian: bytes 0x00 0x60 give a division of 96.
    int division = file[12] << 8 | file[13];
    j.Key("format");
    j.Int(file[8] << 8 | file[9]);
    j.Key("tracks");
    j.Int(file[10] << 8 | file[11]);
    j.Key("division");
    j.Int(division);
    uint64_t ticks = 0, events = 0, notes = 0, tempos = 0, sysex = 0;
    // 500000 microseconds per quarter is the tempo a MIDI file has until it sets one.
    double seconds = 0, usPerQuarter = 500000;
    std::vector<int> channels(16, 0);
    MidiImageEvent ev;
    for (size_t pos = kMidiImageHeader; ReadImageEvent(image, pos, ev); pos = ev.offset + ev.size) {
      // Time is added before the event is looked at. The delay before the end event thus counts
      // towards the length, and a tempo change affects only later events.
      ticks += ev.delta;
      if (division & 0x8000) {
        // With the top bit set, the high byte is a negative frame rate and the low byte the ticks
        // per frame: -25 and 40 make 1000 ticks a second. A rate of 29 stands for 29.97.
        int fps = -static_cast<int8_t>(division >> 8);
        seconds += ev.delta / ((fps == 29 ? 29.97 : fps) * (division & 0xFF));
      } else {
        seconds += ev.delta * usPerQuarter / (1e6 * division);
      }
      if (ev.status == 0xFF && ev.metaType == 0x2F) break;
      ++events;
      if (ev.status == 0xFF && ev.metaType == 0x51 && ev.dataLength == 3) {
        const BYTE* t = image.data() + ev.dataOffset;
        // Three big-endian bytes: 0x03 0xD0 0x90 is 250000.
        usPerQuarter = t[0] << 16 | t[1] << 8 | t[2];
        ++tempos;
      } else if (ev.status == 0xF0 || ev.status == 0xF7) {
        ++sysex;
      } else if (ev.status < 0xF0) {
        ++channels[ev.status & 0x0F];
        // A note-on with velocity 0 means note-off, so it is counted as a channel event but not as
        // a note.
        if ((ev.status & 0xF0) == 0x90 && image[ev.offset + 2] != 0) ++notes;
      }
    }
    j.Key("events");
    j.UInt(events);
    j.Key("notes");
    j.UInt(notes);
    j.Key("tempo_changes");
    j.UInt(tempos);
    j.Key("sysex");
    j.UInt(sysex);
    j.Key("channel_events");
    j.BeginArray();
    for (int c : channels) j.Int(c);
    j.EndArray();
    j.Key("length_ticks");
    j.UInt(ticks);
    j.Key("length_seconds");
    j.Double(seconds);
    j.Key("image_bytes");
    j.UInt(image.size());
  }
  j.EndObject();
  std::printf("%s\n", out.c_str());
  return ok ? 0 : 1;
}

}  // namespace

INSPECT_COMMAND(midi, "midi", "FILE", InspectMidi);
