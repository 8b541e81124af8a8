/*
 * Makes Ogg players through a CreateVox function, taken from a factory set beforehand or from a
 * library, and lets at most one of them be current. Init has to find that function before Create
 * can make players, and Play and Resume then pick one by index, stopping the current one first.
 * While the mixer is open, each player made is also a mixer source, through which the mixer pulls
 * its samples. Teardown runs against that order: sources, then players, then the library.
 */
#include "media/music/vox_loader.h"

#include <atomic>

#include "platform/audio/mixer.h"
#include "platform/core/path.h"
#include "shell/log.h"

namespace {
std::atomic<CreateVoxFn> g_voxFactory{nullptr};
std::atomic<const char*> g_voxLibrary{kVoxLibraryName};
}  // namespace

// A player as a source of the mixer.
class VoxLoader::Source : public MixerSource {
 public:
  explicit Source(Vox* vox) : vox_(vox) {
    // Remembered so that the destructor removes only what was added. A source made while the mixer
    // is closed stays out of it, even if the mixer opens later.
    attached_ = MixerIsOpen();
    if (attached_) MixerAddSource(this);
  }
  ~Source() override {
    if (attached_) MixerRemoveSource(this);
  }
  void MixInto(float* out, int frames) override { vox_->ops->Mix(vox_, out, frames, MixerSampleRate()); }

 private:
  Vox* vox_;
  bool attached_ = false;
};

VoxLoader::VoxLoader() = default;
VoxLoader::~VoxLoader() { Release(); }

void VoxLoader::UseFactory(CreateVoxFn create) { g_voxFactory.store(create); }
void VoxLoader::UseLibraryName(const char* fileName) { g_voxLibrary.store(fileName ? fileName : kVoxLibraryName); }

bool VoxLoader::Init() {
  m_pCreateVox = g_voxFactory.load();
  if (!m_pCreateVox) {
    // A handle from an earlier Init is kept and used again, so a repeated call does not load the
    // library twice.
    if (!m_hLib) m_hLib = LoadLibraryBesideExecutable(g_voxLibrary.load());
    m_pCreateVox = reinterpret_cast<CreateVoxFn>(GetProcAddress(m_hLib, "CreateVox"));
  }
  if (!m_pCreateVox) {
    ErrorBoxF("oggの初期化に失敗！");
    return false;
  }
  return true;
}

Vox* VoxLoader::PlayerAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_ppVox.size())) return nullptr;
  return m_ppVox[static_cast<size_t>(index)];
}

void VoxLoader::DestroyPlayers() {
  m_nCurrent = -1;
  m_Sources.clear();  // out of the mixer before the players go
  for (Vox* v : m_ppVox)
    if (v) v->ops->Destroy(v);
  m_ppVox.clear();
  m_nCount = 0;
}

bool VoxLoader::Create(int n) {
  DestroyPlayers();
  if (!m_pCreateVox || n <= 0) return m_pCreateVox != nullptr;
  m_ppVox.assign(static_cast<size_t>(n), nullptr);
  m_nCount = n;
  bool ok = true;
  for (Vox*& v : m_ppVox) {
    v = m_pCreateVox();
    if (!v) {
      ok = false;
      // The empty slot stays, so the other players keep their indices; PlayerAt gives null for it.
      continue;
    }
    m_Sources.push_back(std::make_unique<Source>(v));
  }
  if (!ok) NoMemoryBox();
  return ok;
}

bool VoxLoader::Play(int index, const char* szFile, int nLoops) {
  Stop();
  Vox* v = PlayerAt(index);
  if (!v) return false;
  // The old song goes before the new one is tried, so a failed load leaves this player with
  // nothing loaded.
  v->ops->Unload(v);
  std::string host;
  if (szFile && *szFile && ResolveDataPath(szFile, host) == PathStatus::Ok && v->ops->Load(v, host.c_str())) {
    v->ops->SetLoop(v, nLoops);
    v->ops->Play(v);
    m_nCurrent = index;
    return true;
  }
  m_nCurrent = -1;
  return false;
}

void VoxLoader::Resume(int index, int nMode, int nLoops) {
  if (index == m_nCurrent) return;
  Stop();
  Vox* v = PlayerAt(index);
  if (!v) return;
  v->ops->SetLoop(v, nLoops);
  if (nMode == 0) v->ops->Seek(v, 0);
  v->ops->Play(v);
  m_nCurrent = index;
}

void VoxLoader::Stop() {
  if (Vox* v = PlayerAt(m_nCurrent)) v->ops->Stop(v);
  m_nCurrent = -1;
}

void VoxLoader::Release() {
  DestroyPlayers();
  // The function pointer is dropped with the library, so Create fails until Init has run again.
  m_pCreateVox = nullptr;
  if (m_hLib) FreeLibrary(m_hLib);
  m_hLib = nullptr;
}
