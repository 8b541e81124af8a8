// The SMF loader on arbitrary bytes: it must refuse or convert without reading
// outside the file, and what it converts must be a well-formed image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/music/midi_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> file(data, data + size);  // exactly sized, so overreads are caught
  std::vector<BYTE> image;
  if (!MidiStream::CheckHeader(file.data(), file.size(), "fuzz.mid", image)) {
    if (!image.empty()) std::abort();
    return 0;
  }
  size_t end = ImageEnd(image);
  if (end != image.size()) std::abort();
  size_t pos = kMidiImageHeader;
  MidiImageEvent ev{};
  bool last = false;
  while (pos < end) {
    if (!ReadImageEvent(image, pos, ev)) std::abort();
    pos = ev.offset + ev.size;
    last = ev.status == 0xFF && ev.metaType == 0x2F;
    if (last && pos != end) std::abort();
  }
  if (!last) std::abort();
  return 0;
}
