#pragma once
// The music player: four tracks on two channels, each track a Standard MIDI
// file (MidiStream) or an Ogg Vorbis file (the Vox library).
//
// Channel 0 plays the title, camp, world-map and stage music, channel 1 the
// battle music. Each channel has its own Ogg player, so the stage music can be
// held while the battle music plays and be continued afterwards; at most one
// MIDI stream exists at a time.
//
// Threads: every operation but SetFile runs on the main thread (the window
// procedure, start-up and shut-down). The game and event threads only call
// SetFile before they send WM_GAME_BGM, so the two never overlap.
#include <memory>
#include <string>

#include "media/music/midi_stream.h"
#include "media/music/vox_loader.h"
#include "shell/vector.h"

enum BgmTrack { BGM_TITLE = 0, BGM_WORLDMAP = 1, BGM_STAGE = 2, BGM_BATTLE = 3 };
constexpr int kBgmTrackCount = 4;
constexpr int kBgmChannelCount = 2;

// The default files of the four tracks, in BgmTrack order.
extern const char* const kBgmDefaultOggNames[kBgmTrackCount];
extern const char* const kBgmDefaultMidNames[kBgmTrackCount];

// The MIDI streams, one slot per channel.
class MidiManager {
 public:
  void SetChannelCount(int n);
  // Ends every stream, then loads `szFile` (extension "mid", case-sensitive)
  // into slot nChannel and plays it; false when it holds no music.
  bool Play(int nChannel, const char* szFile);
  // Pauses (true) or stops every stream.
  void StopAll(bool bPause);
  // Closes and deletes every stream.
  void CloseAll();
  // Null when the slot is empty (or out of range).
  MidiStream* StreamAt(int nChannel) const;

 private:
  Vector<std::unique_ptr<MidiStream>> m_Streams;
  Vector<int> m_Channels;
};

class BgmPlayer {
 public:
  BgmPlayer() = default;
  ~BgmPlayer();
  BgmPlayer(const BgmPlayer&) = delete;
  BgmPlayer& operator=(const BgmPlayer&) = delete;

  // Enables the player with nChannels channels and nTracks tracks whose default
  // files the two tables give (CP932 data paths). False when the Ogg library
  // cannot be had (the box and a debug line say so); MIDI then still plays.
  // The player holds the mixer open (a device, else the silent sink) until
  // Release.
  bool Init(int nChannels, const char* const* oggNames, const char* const* midNames, int nTracks);
  // Starts loading what MIDI tracks play on (the synthesiser's soundfont) on a
  // thread of its own, so that the first MIDI track started does not wait for
  // it: Play returns at once and the track sounds from its beginning once the
  // font is in. Release waits for the load. Nothing unless enabled.
  void PreloadMidi();
  bool SetChannelCount(int n);
  // Chooses a track's file by its extension ("mid" or "ogg", case-sensitive):
  // false for any other name, which then plays neither way. Names of 260 bytes
  // or more are refused. Any thread, never while the main thread plays.
  bool SetFile(int nTrack, const char* szFile);
  // Starts a track on a channel from its beginning; a track already started
  // goes on unless bForce. False (and silence) when it cannot be played.
  bool Play(int nChannel, int nTrack, bool bPauseMidi, bool bForce);
  // Continues what the channel last started: Ogg from where it stopped (nMode
  // 1) or its beginning (0), MIDI from the beginning of the track's file.
  void Resume(int nChannel, int nTrack, int nMode, bool bPauseMidi);
  void Stop();
  // Releases the players and streams; safe to call twice, and Stop does nothing
  // afterwards.
  void Release();

  bool Enabled() const { return m_bEnabled != 0; }
  int CurrentTrack() const { return m_nTrack; }
  int TrackKind(int nTrack) { return m_TrackKind.at(nTrack); }
  int ChannelKind(int nChannel) { return m_ChannelKind.at(nChannel); }
  const std::string& OggName(int nTrack) { return m_pOggNames.at(nTrack); }
  const std::string& MidName(int nTrack) { return m_pMidNames.at(nTrack); }
  VoxLoader& VoxPlayers() { return m_Vox; }
  MidiManager& Midi() { return m_Midi; }

 private:
  int m_bEnabled = 0;
  bool m_bMixerUser = false;  // the music's own hold on the mixer, from Init to Release
  VoxLoader m_Vox;
  Vector<std::string> m_pOggNames;
  MidiManager m_Midi;
  Vector<std::string> m_pMidNames;
  int m_nTrack = -1;
  Vector<int> m_TrackKind;
  Vector<int> m_ChannelKind;
};

extern BgmPlayer Bgm;
