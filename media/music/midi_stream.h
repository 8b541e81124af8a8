#pragma once
// MidiStream: one Standard MIDI file playing in an endless loop on the MIDI
// stream device.
//
// The file is read whole and converted into one format-0 track, the image:
//   0-3 "MThd", 4-7 length 6, 8-9 format 0, 10-11 one track, 12-13 the file's
//   division, 14-17 "MTrk", 18-21 the track's length, then from byte 22 the
//   events in time order, each a delta time and the whole event with its status
//   byte (numbers big-endian, as in the file).
// The image is fed to the device in two buffers of 24000 bytes; the stream's
// feeder thread refills a buffer whenever the device hands one back and starts
// the song again when its end has played.
//
// Threads: the owner (the music manager, on the main thread) constructs,
// restarts, stops and closes; the feeder thread refills and loops. Restart, Stop
// and Fill are serialised by the stream's lock. Close ends the feeder thread
// before it releases anything.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/midi_device.h"
#include "platform/core/thread.h"
#include "platform/core/types.h"

// Variable-length quantities of at most 4 bytes, 7 bits each, most significant
// first. ReadVarLen reads within [p, end) and returns the bytes read, or 0 when
// the quantity is longer than 4 bytes or runs past `end`. WriteVarLen returns
// the bytes written (at most 4), or 0 for a value of 2^28 or more.
BYTE ReadVarLen(const BYTE* p, const BYTE* end, DWORD* value);
BYTE WriteVarLen(BYTE* p, DWORD value);

constexpr size_t kMidiImageHeader = 22;

// One event of an image, as ReadImageEvent finds it.
struct MidiImageEvent {
  DWORD delta;        // ticks after the previous event
  size_t offset;      // of the status byte
  size_t size;        // status byte and everything after it
  BYTE status;        // 0x80..0xEF, 0xF0, 0xF7 or 0xFF
  BYTE metaType;      // for 0xFF
  size_t dataOffset;  // of the payload of a meta or system-exclusive event
  DWORD dataLength;
};
// Reads the event at `pos` of an image; false when no whole event starts there.
bool ReadImageEvent(const std::vector<BYTE>& image, size_t pos, MidiImageEvent& ev);
// The end of the image's events (22 + the track length), bounded by its size.
size_t ImageEnd(const std::vector<BYTE>& image);

class MidiStream {
 public:
  // Loads the file (a CP932 data path) and, when an image results, opens the
  // stream. It does not play until Restart.
  explicit MidiStream(const char* szFile);
  ~MidiStream();
  MidiStream(const MidiStream&) = delete;
  MidiStream& operator=(const MidiStream&) = delete;

  // False when loading failed; every operation then does nothing.
  bool HasImage() const { return !m_Image.empty(); }

  // Starts or continues playing; the arguments are not used.
  void Restart(int nChannels = 0, int nUnused = 0);
  // Pauses (true) or stops and rewinds to the first event (false).
  void Stop(bool bPause);
  // Ends the feeder thread and releases the device and the buffers.
  void Close();
  // Converts the next part of the image into the next free buffer and queues it.
  void Fill();

  // The loader. CheckHeader validates a file's bytes and converts them into an
  // image; a refused file is reported to the report log with `name` and leaves
  // `image` empty; the line also goes to `reason` when one is given.
  bool LoadFile(const char* szFile);
  static bool CheckHeader(const BYTE* file, size_t size, const std::string& name, std::vector<BYTE>& image,
                          std::string* reason = nullptr);

  // 0 stopped, 1 playing, 2 paused.
  int State();
  // Tests: waits until the feeder thread has handled every message the device
  // has sent it.
  void WaitFeederIdle();

  static constexpr int kBufferCount = 2;
  static constexpr int kBufferSize = 24000;

 private:
  struct Buffer {
    MIDIHDR hdr;
    std::vector<BYTE> data;
  };

  static bool ConvertToFormat0(const BYTE* file, size_t size, const std::string& name, std::vector<BYTE>& image,
                               std::string* reason);
  bool Open();
  void StopLocked(bool bPause);
  void RestartLocked();
  void FillLocked();
  void OnBufferDone(WPARAM epoch, MIDIHDR* hdr);
  static void DeviceCallback(void* user, UINT msg, MIDIHDR* hdr);
  friend void MidiFeedThread(MidiStream* stream);

  std::vector<BYTE> m_Image;
  std::string m_strName;
  int m_nBuffer = 0;
  HMIDISTRM m_hStream = nullptr;
  Buffer m_Headers[kBufferCount];
  int m_nPos = 0;
  int m_nState = 0;
  SystemThread m_hThread;
  std::atomic<DWORD> m_dwThreadId{0};

  std::mutex m_Lock;
  // Ticks of meta events that placed nothing, owed to the next event placed.
  DWORD m_dwCarried = 0;
  // Raised by every rewind: a buffer the device hands back with an older epoch
  // was queued before the rewind and is ignored.
  std::atomic<WPARAM> m_Epoch{0};
  std::atomic<int> m_nPosted{0};
  std::atomic<int> m_nHandled{0};
  std::mutex m_IdleLock;
  std::condition_variable m_IdleChanged;
};

// The feeder thread's body: serves the device's messages until WM_QUIT.
void MidiFeedThread(MidiStream* stream);
