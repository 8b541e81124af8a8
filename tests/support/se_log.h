#pragma once
// The eleven system sound effects on a pull-mode mixer, each a one-sample wave
// of its own power-of-two level, so that a test can read back which effects
// were started: one pulled sample is the sum of every effect started since the
// previous pull (the waves hold a silent second sample, as a buffer needs
// two). Writes the wave files into the current game folder.
#include <string>
#include <vector>

class SoundEffectLog {
 public:
  SoundEffectLog();
  ~SoundEffectLog();
  SoundEffectLog(const SoundEffectLog&) = delete;
  SoundEffectLog& operator=(const SoundEffectLog&) = delete;

  bool ok() const { return ok_; }
  // The effects (SystemSE numbers, ascending, each once) started since the
  // last call.
  std::vector<int> Take();

 private:
  bool ok_ = false;
};

// "DECIDE", "CANCEL", ... for a SystemSE number.
std::string SoundEffectName(int se);
