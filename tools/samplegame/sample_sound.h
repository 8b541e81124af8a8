#pragma once
// The sample game's sounds and music, made in code: the eleven system sounds
// as short PCM waves, four tunes as Standard MIDI files, one of them also as
// Ogg Vorbis, and the System.ini it ships with.
#include <string>
#include <vector>

struct SampleFile {
  const char* path;  // data path, CP932
  std::string bytes;
};

// wave\カーソル移動.wav ... wave\回復.wav, in system-sound order.
std::vector<SampleFile> SampleSounds();
// bgm\*.mid under every name the sample's data and the default tracks use,
// and the world map's tune as bgm\*.ogg.
std::vector<SampleFile> SampleMusic();
// Direct3D 1, music `bgm` (0 or 1), a window, 60 frames a second, no vertical
// sync, no frame-rate text, and the closing "Exit" line.
std::string SampleSystemIni(int bgm = 1);

// Writes the sounds, the music and System.ini, creating the folders.
bool WriteSampleMedia(int bgm = 1);
