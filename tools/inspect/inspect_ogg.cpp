// inspect ogg FILE: what the Ogg player library makes of a file, decoded whole.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/library.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/json.h"
#include "vox/vox.h"

namespace {

int InspectOgg(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: inspect ogg FILE\n");
    return 2;
  }
  HMODULE lib = LoadLibraryBesideExecutable(kVoxLibraryName);
  auto create = reinterpret_cast<CreateVoxFn>(GetProcAddress(lib, "CreateVox"));
  Vox* vox = create ? create() : nullptr;
  // Covers both a missing CreateVox entry and a create call that returns null.
  if (!vox) {
    std::fprintf(stderr, "inspect ogg: no %s beside the executable\n", kVoxLibraryName);
    FreeLibrary(lib);
    return 1;
  }
  bool ok = vox->ops->Load(vox, args[0].c_str()) != 0;
  std::string out;
  JsonWriter j(out);
  j.BeginObject();
  j.Key("file");
  j.String(args[0]);
  j.Key("ok");
  j.Bool(ok);
  if (ok) {
    VoxInfo info{};
    vox->ops->Info(vox, &info);
    j.Key("sample_rate");
    j.Int(info.sampleRate);
    j.Key("channels");
    j.Int(info.channels);
    j.Key("frames");
    j.Int(info.frames);
    j.Key("seconds");
    // The test on the rate avoids a division by zero, and a negative frame count gives 0 seconds.
    j.Double(info.sampleRate > 0 && info.frames >= 0 ? static_cast<double>(info.frames) / info.sampleRate : 0.0);
    // Decode one pass at the file's own rate, as the mixer would take it.
    vox->ops->SetLoop(vox, 1);
    vox->ops->Play(vox);
    // Room for 4096 stereo frames, two floats each.
    std::vector<float> buf(2 * 4096);
    int64_t decoded = 0;
    float peak = 0;
    for (;;) {
      // Clears the last block, so old samples cannot reach the peak when a block is filled only in
      // part. A file of 11025 frames, for example, has 2833 left for its third block.
      std::fill(buf.begin(), buf.end(), 0.0f);
      vox->ops->Mix(vox, buf.data(), 4096, info.sampleRate > 0 ? info.sampleRate : 48000);
      VoxInfo now{};
      vox->ops->Info(vox, &now);
      // The peak is taken before the playing flag is tested, so the block in which playback ends
      // still counts.
      for (float f : buf) peak = std::max(peak, std::fabs(f));
      decoded = now.position;
      if (!now.playing) break;
    }
    j.Key("decoded_frames");
    j.Int(decoded);
    j.Key("peak");
    j.Double(peak);
  }
  j.EndObject();
  std::printf("%s\n", out.c_str());
  // The player goes before the library, since its functions live in that library's code.
  vox->ops->Destroy(vox);
  FreeLibrary(lib);
  return ok ? 0 : 1;
}

}  // namespace

INSPECT_COMMAND(ogg, "ogg", "FILE", InspectOgg);
