/*
 * Turns short tables of voices and notes into finished media files held in memory, then writes
 * them to the data folders. Sound effects go from voice lists through Render to 16-bit mono waves.
 * Tunes go through PartTrack and TuneMidi to MIDI bytes, and one of them also through RenderTune
 * to float samples for the Ogg encoder. WriteSampleMedia drives it all: folders first, then
 * sounds, then music, and the settings file last, stopping at the first failure. The music is
 * built on first use and kept for the life of the process, while the sounds are rendered again on
 * every call.
 */
#include "tools/samplegame/sample_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/path.h"
#include "tools/samplegame/builders.h"
#include "tools/samplegame/smf_writer.h"
#include "tools/samplegame/wav_writer.h"
#include "vox/ogg_encode.h"

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// --- sound effects -----------------------------------------------------

enum Wave { SINE, SQUARE, NOISE };

// One voice of a sound: a wave gliding from f0 to f1 Hz over `ms`, with a
// short attack and a linear fade.
struct Voice {
  double startMs, ms, f0, f1, volume;
  Wave wave;
};

// Mixes the voices into one buffer that lasts until the latest voice ends, so the order of the
// list does not affect the length. Voices may overlap: one of 70 ms at 0 and one of 110 ms at 60
// share 10 ms and give 170 ms in all.
std::string Render(std::initializer_list<Voice> voices) {
  double endMs = 0;
  for (const Voice& v : voices) endMs = std::max(endMs, v.startMs + v.ms);
  // The fraction of a sample is cut off and one sample added, so the buffer is never empty: 35 ms
  // gives 771.75, hence 772 samples.
  std::vector<double> mix(static_cast<size_t>(endMs * kRate / 1000) + 1, 0.0);
  uint32_t noise = 12345;  // a fixed generator, so every build writes the same bytes
  for (const Voice& v : voices) {
    const size_t first = static_cast<size_t>(v.startMs * kRate / 1000);
    const size_t n = static_cast<size_t>(v.ms * kRate / 1000);
    double phase = 0;
    for (size_t i = 0; i < n && first + i < mix.size(); ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(n);
      const double f = v.f0 + (v.f1 - v.f0) * t;
      // Phase is summed in cycles sample by sample because the frequency changes as the voice
      // glides; multiplying the current frequency by the elapsed time would bend the pitch too
      // far.
      phase += f / kRate;
      double s;
      if (v.wave == SINE) {
        s = std::sin(kTwoPi * phase);
      } else if (v.wave == SQUARE) {
        s = std::fmod(phase, 1.0) < 0.5 ? 0.6 : -0.6;
      } else {
        // The generator's state runs on from one noise voice to the next within a call, so
        // reordering noise voices changes the bytes. Bits 16 to 30 are scaled to the range from -1
        // to just under 1.
        noise = noise * 214013 + 2531011;
        s = static_cast<double>((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
      }
      // The attack rises over 4 ms, about 88 samples, so that a voice starts from silence without
      // a click; the factor 1 - t then brings it down to almost nothing at its end.
      const double attack = std::min(1.0, static_cast<double>(i) / (kRate * 0.004));
      mix[first + i] += s * v.volume * attack * (1.0 - t);
    }
  }
  std::vector<int16_t> pcm;
  pcm.reserve(mix.size());
  // Overlapping voices can add up to more than 1, so the sum is clamped before scaling. The peak
  // of 30000 then fits in 16 bits and the cast cannot wrap.
  for (double m : mix) pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(m, -1.0, 1.0) * 30000)));
  return PcmWav(1, 16, kRate, Pcm16(pcm));
}

// --- music -------------------------------------------------------------

constexpr int kDivision = 96;  // ticks per quarter note

// A note: key (0 a rest), length in eighths.
struct Note {
  int key, eighths;
};

// One part of a tune on its own channel and program.
struct Part {
  int channel, program, velocity;
  std::vector<Note> notes;
};

struct Tune {
  int bpm;
  std::vector<Part> parts;
};

SmfTrack PartTrack(const Part& p) {
  SmfTrack t;
  // Channel 9 is the percussion channel in General MIDI, where the key selects the drum, so it
  // gets no program change here.
  if (p.channel != 9) t.Ev(0, {0xC0 | p.channel, p.program});
  t.Ev(0, {0xB0 | p.channel, 7, 100});
  // Ticks owed before the next event. Rests and the gap after each note collect here, since a MIDI
  // event stores only its distance from the previous one.
  uint32_t wait = 0;
  for (const Note& n : p.notes) {
    const uint32_t len = static_cast<uint32_t>(n.eighths * kDivision / 2);
    if (n.key == 0) {
      wait += len;
      continue;
    }
    t.NoteOn(wait, p.channel, n.key, p.velocity);
    // A note sounds for seven eighths of its length and the remainder becomes the gap, which
    // separates repeated keys. One eighth is 48 ticks: 42 sounding and 6 silent. With an eighth
    // rest after it, the next note waits 6 + 48 = 54 ticks.
    t.NoteOff(len - len / 8, p.channel, n.key);
    wait = len / 8;
  }
  // The end marker takes the remaining wait, so a closing gap or rest still counts towards the
  // track's length.
  t.End(wait);
  return t;
}

// The tempo sits in a first track of its own, followed by one track per part, as format 1 expects.
// It is in microseconds per quarter note, so 160 bpm becomes 375000; bpm must not be zero.
std::string TuneMidi(const Tune& tune) {
  SmfTrack conductor;
  conductor.Tempo(0, static_cast<uint32_t>(60000000 / tune.bpm));
  conductor.End();
  std::vector<SmfTrack> tracks = {conductor};
  for (const Part& p : tune.parts) tracks.push_back(PartTrack(p));
  return SmfFile(1, kDivision, tracks);
}

// A part that plays `pattern` once for each root of `roots`, transposed.
std::vector<Note> Over(const std::vector<int>& roots, const std::vector<Note>& pattern) {
  std::vector<Note> out;
  for (int r : roots)
    for (const Note& n : pattern) out.push_back({n.key ? n.key + r : 0, n.eighths});
  return out;
}

std::vector<Note> Drums(int bars, const std::vector<Note>& bar) {
  std::vector<Note> out;
  for (int i = 0; i < bars; ++i) out.insert(out.end(), bar.begin(), bar.end());
  return out;
}

// The title: a slow hymn on strings over a harp.
Tune TitleTune() {
  // Melody and harp both last 64 eighths, the harp as eight roots of eight eighths each. Keep the
  // sums equal when editing, or one part ends before the other.
  return {76,
          {{0,
            48,
            90,
            {{72, 4},
             {74, 2},
             {76, 2},
             {79, 6},
             {77, 2},
             {76, 4},
             {74, 4},
             {72, 6},
             {0, 2},
             {69, 4},
             {71, 2},
             {72, 2},
             {74, 6},
             {76, 2},
             {74, 4},
             {71, 4},
             {72, 8}}},
           {1, 46, 70,
            Over({48, 45, 41, 43, 48, 45, 43, 48},
                 {{0, 1}, {12, 1}, {16, 1}, {19, 1}, {24, 1}, {19, 1}, {16, 1}, {12, 1}})}}};
}

// The world map: a light walking tune on a flute.
Tune WorldTune() {
  return {112,
          {{0, 73, 95, {{67, 2}, {72, 2}, {76, 2}, {74, 1}, {72, 1}, {74, 4}, {67, 4}, {69, 2},
                        {72, 2}, {74, 2}, {76, 1}, {74, 1}, {72, 8}, {76, 2}, {79, 2}, {77, 2},
                        {76, 2}, {74, 4}, {71, 4}, {72, 2}, {76, 2}, {74, 2}, {71, 2}, {72, 8}}},
           {1, 32, 80, Over({48, 48, 43, 48, 48, 43, 43, 48}, {{0, 2}, {0, 2}, {7, 2}, {0, 2}})}}};
}

// The stage: a march on brass with bass and drums.
Tune StageTune() {
  return {124,
          {{0, 56, 100, {{67, 3}, {67, 1}, {72, 4}, {71, 2}, {69, 2}, {67, 4}, {65, 3}, {64, 1},
                         {65, 2}, {67, 2}, {69, 8}, {67, 3}, {67, 1}, {72, 4}, {74, 2}, {76, 2},
                         {77, 4}, {76, 2}, {74, 2}, {71, 2}, {74, 2}, {72, 8}}},
           {1, 33, 90, Over({36, 36, 41, 43, 36, 41, 43, 36}, {{0, 2}, {7, 2}, {12, 2}, {7, 2}})},
           {9, 0, 90, Drums(8, {{36, 2}, {42, 2}, {38, 2}, {42, 2}})}}};
}

// The battle: fast and minor, strings and a driving bass.
Tune BattleTune() {
  return {160,
          {{0, 48, 105, {{69, 1}, {72, 1}, {76, 2}, {74, 1}, {72, 1}, {71, 2}, {72, 1}, {71, 1},
                         {69, 2}, {68, 2}, {69, 4}, {72, 1}, {76, 1}, {81, 2}, {79, 1}, {77, 1},
                         {76, 2}, {74, 1}, {72, 1}, {71, 2}, {68, 2}, {69, 4}}},
           {1, 38, 100, Over({33, 33, 29, 28, 33, 33, 29, 28}, {{0, 1}, {0, 1}, {12, 1}, {0, 1}})},
           {9, 0, 100, Drums(8, {{36, 1}, {42, 1}, {38, 1}, {42, 1}})}}};
}

// The world tune again as a wave: plucked sines, for the Ogg track.
std::vector<float> RenderTune(const Tune& tune) {
  // Seconds per eighth: 60 / bpm is a quarter note, so 112 bpm gives about 0.268 s.
  const double eighth = 30.0 / tune.bpm;
  // The first part alone sets the length of the output, so the tune needs at least one part, and
  // notes of other parts running past that end are cut off.
  const Part& lead = tune.parts[0];
  double total = 0;
  for (const Note& n : lead.notes) total += n.eighths * eighth;
  std::vector<float> out(static_cast<size_t>(total * kRate) + 1, 0.0f);
  for (const Part& p : tune.parts) {
    // Drum keys name instruments, not pitches, so they cannot be played as sines.
    if (p.channel == 9) continue;
    double at = 0;
    for (const Note& n : p.notes) {
      const double len = n.eighths * eighth;
      if (n.key != 0) {
        // Equal temperament around key 69 at 440 Hz: twelve keys up, key 81, gives 880 Hz.
        const double hz = 440.0 * std::pow(2.0, (n.key - 69) / 12.0);
        const size_t first = static_cast<size_t>(at * kRate), count = static_cast<size_t>(len * kRate);
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
          const double t = static_cast<double>(i) / kRate;
          // The pluck rises within 5 ms and decays to about 5% by the note's end, whatever its
          // length. With the overtone a note stays below 0.29, so the two parts of the world tune
          // together stay within range without a clamp.
          const double env = std::exp(-3.0 * t / len) * std::min(1.0, t * 200);
          out[first + i] +=
              static_cast<float>(0.22 * env * (std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2 * hz * t)));
        }
      }
      at += len;
    }
  }
  return out;
}

}  // namespace

std::vector<SampleFile> SampleSounds() {
  return {
      {"wave\\カーソル移動.wav", Render({{0, 35, 1400, 1300, 0.35, SQUARE}})},
      {"wave\\決定.wav", Render({{0, 70, 880, 880, 0.5, SINE}, {60, 110, 1320, 1320, 0.5, SINE}})},
      {"wave\\キャンセル.wav", Render({{0, 70, 880, 880, 0.45, SINE}, {60, 110, 587, 587, 0.45, SINE}})},
      {"wave\\エラー.wav", Render({{0, 180, 160, 150, 0.45, SQUARE}})},
      {"wave\\装備.wav", Render({{0, 120, 2000, 1800, 0.35, SINE}, {0, 60, 0, 0, 0.25, NOISE}})},
      {"wave\\メッセージ.wav", Render({{0, 50, 1046, 1046, 0.4, SQUARE}})},
      {"wave\\売買.wav", Render({{0, 60, 1975, 1975, 0.45, SINE}, {55, 200, 2637, 2637, 0.45, SINE}})},
      {"wave\\クリア.wav", Render({{0, 150, 523, 523, 0.4, SQUARE},
                                   {140, 150, 659, 659, 0.4, SQUARE},
                                   {280, 150, 784, 784, 0.4, SQUARE},
                                   {420, 450, 1046, 1046, 0.45, SQUARE}})},
      {"wave\\攻撃.wav", Render({{0, 140, 0, 0, 0.7, NOISE}, {0, 90, 300, 80, 0.5, SINE}})},
      {"wave\\必殺.wav", Render({{0, 260, 0, 0, 0.8, NOISE}, {0, 200, 1200, 200, 0.5, SQUARE}})},
      {"wave\\回復.wav", Render({{0, 350, 500, 1500, 0.4, SINE}, {80, 300, 750, 2000, 0.3, SINE}})},
  };
}

namespace {

// Each tune is converted to MIDI once and its bytes are stored under several names, so an edit to
// a tune changes every file that shares it.
std::vector<SampleFile> MakeMusic() {
  const std::string title = TuneMidi(TitleTune()), world = TuneMidi(WorldTune());
  const std::string stage = TuneMidi(StageTune()), battle = TuneMidi(BattleTune());
  return {
      {"bgm\\Title.mid", title},   {"bgm\\WorldMap.mid", world},
      {"bgm\\World.mid", world},   {"bgm\\Stage.mid", stage},
      {"bgm\\Field.mid", stage},   {"bgm\\Start.mid", stage},
      {"bgm\\Battle.mid", battle}, {"bgm\\WorldMap.ogg", EncodeOggPcm(kRate, 1, RenderTune(WorldTune()))},
  };
}

}  // namespace

std::vector<SampleFile> SampleMusic() {
  // Made once per process: tests write the game again and again.
  static const std::vector<SampleFile> files = MakeMusic();
  // The caller gets its own copy, so changing it leaves the kept files as they were.
  return files;
}

std::string SampleSystemIni(int bgm) {
  std::string ini = "Direct3D=1\r\nBgm=" + std::to_string(bgm) +
                    "\r\nSeVolume=0\r\nWindowMode=1\r\nBpp=0\r\nFrameRate=60\r\nVSync=0\r\nTestMode=0\r\nExit\r\n";
  return ini;
}

bool WriteSampleMedia(int bgm) {
  // The parent folder comes before the one inside it.
  for (const char* dir : {"wave", "wave\\SkillAndItem", "bgm"})
    if (!CreateDataDirectory(dir)) return false;
  for (const SampleFile& f : SampleSounds())
    if (!build::WriteDataFile(f.path, f.bytes)) return false;
  // Empty music counts as a failure, so an encoder that returned no bytes does not leave an empty
  // file behind a successful result.
  for (const SampleFile& f : SampleMusic())
    if (f.bytes.empty() || !build::WriteDataFile(f.path, f.bytes)) return false;
  return build::WriteDataFile("System.ini", SampleSystemIni(bgm));
}
