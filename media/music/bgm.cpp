/*
 * Switches background music between an Ogg player and a MIDI manager, so that starting one
 * silences the other. SetFile records a track's name and kind (0 undecided, 1 Ogg, 2 MIDI); Play
 * goes by that kind and notes on the channel which player took the track, and Resume goes by the
 * channel's note. m_nTrack, the track last started or -1, lets a repeated Play pass without a
 * restart. Init must come first: Play, Resume and Stop do nothing until it has enabled the player.
 */
#include "media/music/bgm.h"

#include <cstring>

#include "platform/audio/midi_renderer.h"
#include "platform/audio/mixer.h"
#include "shell/helpers.h"
#include "shell/log.h"

BgmPlayer Bgm;

const char* const kBgmDefaultOggNames[kBgmTrackCount] = {"bgm\\Title.ogg", "bgm\\WorldMap.ogg", "bgm\\Stage.ogg",
                                                         "bgm\\Battle.ogg"};
const char* const kBgmDefaultMidNames[kBgmTrackCount] = {"bgm\\Title.mid", "bgm\\WorldMap.mid", "bgm\\Stage.mid",
                                                         "bgm\\Battle.mid"};

namespace {

// Longer names could not be opened by the original host either (its name
// tables hold 260 bytes).
constexpr size_t kMaxMusicName = 260;

// A null or over-long name comes back empty, which SetFile takes as no name. 259 characters still
// pass, the terminator being the 260th byte.
std::string BoundedName(const char* name) {
  if (!name || std::strlen(name) >= kMaxMusicName) return {};
  return name;
}

}  // namespace

void MidiManager::SetChannelCount(int n) {
  if (n < 0) n = 0;
  while (m_Streams.count() > n) m_Streams.pop_back();
  m_Streams.resize(static_cast<size_t>(n));
  m_Channels.assign(static_cast<size_t>(n), n);
}

void MidiManager::StopAll(bool bPause) {
  for (auto& s : m_Streams)
    if (s) s->Stop(bPause);
}

void MidiManager::CloseAll() {
  for (auto& s : m_Streams) {
    if (!s) continue;
    s->Close();
    s.reset();
  }
}

bool MidiManager::Play(int nChannel, const char* szFile) {
  // The old streams go before the new name is even examined, so a refused file leaves no MIDI
  // stream behind.
  StopAll(true);
  CloseAll();
  std::string ext;
  if (!szFile || !GetFileExt(ext, szFile) || ext != "mid") return false;
  std::unique_ptr<MidiStream>& slot = m_Streams.at(nChannel);
  slot = std::make_unique<MidiStream>(szFile);
  // The image is missing when the file was refused or the feeder thread did not start; a device
  // that failed to open still counts as success here.
  if (!slot->HasImage()) {
    slot.reset();
    return false;
  }
  slot->Restart(m_Channels.count() > 0 ? m_Channels.at(0) : 0, 0);
  return true;
}

MidiStream* MidiManager::StreamAt(int nChannel) const {
  if (nChannel < 0 || nChannel >= m_Streams.count()) return nullptr;
  return m_Streams[nChannel].get();
}

BgmPlayer::~BgmPlayer() { Release(); }

bool BgmPlayer::Init(int nChannels, const char* const* oggNames, const char* const* midNames, int nTracks) {
  m_bEnabled = 1;
  if (!m_bMixerUser) {
    MixerOpen(MixerMode::Device);
    m_bMixerUser = true;
  }
  m_Midi.CloseAll();
  m_Midi.SetChannelCount(0);
  bool ok = m_Vox.Init();
  if (!ok) ECLog("m_Vox.Init失敗！");
  // The tables are sized even without the Ogg library, so that MIDI still plays.
  SetChannelCount(nChannels);
  if (nTracks < 0) nTracks = 0;
  m_pOggNames.assign(static_cast<size_t>(nTracks), std::string());
  m_pMidNames.assign(static_cast<size_t>(nTracks), std::string());
  for (int t = 0; t < nTracks; ++t) {
    m_pOggNames[t] = BoundedName(oggNames ? oggNames[t] : nullptr);
    m_pMidNames[t] = BoundedName(midNames ? midNames[t] : nullptr);
  }
  // Kind 0 makes Play try the Ogg name first and the MIDI name next, so the default names work
  // without SetFile.
  m_TrackKind.assign(static_cast<size_t>(nTracks), 0);
  m_nTrack = -1;
  return ok;
}

void BgmPlayer::PreloadMidi() {
  if (m_bEnabled) MidiPreloadSoundfont(MixerSampleRate());
}

bool BgmPlayer::SetChannelCount(int n) {
  if (n < 0) n = 0;
  m_Midi.SetChannelCount(n);
  m_Vox.Create(n);
  m_ChannelKind.assign(static_cast<size_t>(n), 0);
  return true;
}

bool BgmPlayer::SetFile(int nTrack, const char* szFile) {
  if (!m_bEnabled) return true;
  int& kind = m_TrackKind.at(nTrack);
  std::string& ogg = m_pOggNames.at(nTrack);
  std::string& mid = m_pMidNames.at(nTrack);
  std::string name = BoundedName(szFile);
  std::string ext;
  if (name.empty() || !GetFileExt(ext, name.c_str())) {
    ogg.clear();
    mid.clear();
    kind = 0;
    return false;
  }
  if (ext == "mid") {
    mid = name;
    kind = 2;
    return true;
  }
  if (ext == "ogg") {
    ogg = name;
    kind = 1;
    return true;
  }
  ogg = name;
  mid = name;
  kind = 0;
  return false;
}

bool BgmPlayer::Play(int nChannel, int nTrack, bool bPauseMidi, bool bForce) {
  if (!m_bEnabled) return true;
  // The channel is not compared: asking for the current track on another channel also returns true
  // and starts nothing.
  if (nTrack == m_nTrack && !bForce) return true;
  m_nTrack = nTrack;
  int kind = m_TrackKind.at(nTrack);
  int& channelKind = m_ChannelKind.at(nChannel);
  bool ok = false;
  if (kind == 2) {
    ok = m_Midi.Play(nChannel, m_pMidNames.at(nTrack).c_str());
    if (ok) {
      channelKind = 2;
      m_Vox.Stop();
    }
  } else if (kind == 1) {
    ok = m_Vox.Play(nChannel, m_pOggNames.at(nTrack).c_str(), kVoxLoopEndless);
    if (ok) {
      channelKind = 1;
      m_Midi.StopAll(false);
    }
  } else if (m_Vox.Play(nChannel, m_pOggNames.at(nTrack).c_str(), kVoxLoopEndless)) {
    channelKind = 1;
    m_Midi.StopAll(bPauseMidi);
    ok = true;
  } else if (m_Midi.Play(nChannel, m_pMidNames.at(nTrack).c_str())) {
    channelKind = 2;
    m_Vox.Stop();
    ok = true;
  }
  if (ok) return true;
  // Forgetting the track lets the next Play of it try again instead of being taken for already
  // started; kind 0 makes a later Resume of this channel silent.
  channelKind = 0;
  m_nTrack = -1;
  m_Vox.Stop();
  m_Midi.StopAll(false);
  return false;
}

void BgmPlayer::Resume(int nChannel, int nTrack, int nMode, bool bPauseMidi) {
  if (!m_bEnabled) return;
  switch (m_ChannelKind.at(nChannel)) {
    case 2:
      m_nTrack = nTrack;
      // This builds a new stream from the file, so no paused position survives.
      m_Midi.Play(nChannel, m_pMidNames.at(nTrack).c_str());
      m_Vox.Stop();
      break;
    case 1:
      m_nTrack = nTrack;
      m_Vox.Resume(nChannel, nMode, kVoxLoopEndless);
      m_Midi.StopAll(false);
      break;
    default:
      m_nTrack = -1;
      m_Vox.Stop();
      m_Midi.StopAll(bPauseMidi);
      break;
  }
}

// m_nTrack and the channel kinds are kept: Resume still knows what to continue, while Play needs
// bForce to start the same track again.
void BgmPlayer::Stop() {
  if (!m_bEnabled) return;
  m_Midi.StopAll(false);
  m_Vox.Stop();
}

// Streams are closed before the soundfont they play on is freed, and the mixer goes last.
// m_bMixerUser keeps a second call, such as the destructor's, from closing the mixer twice.
void BgmPlayer::Release() {
  m_Vox.Release();
  m_Midi.CloseAll();
  MidiFreeSoundfont();
  if (m_bMixerUser) MixerClose();
  m_bMixerUser = false;
}
