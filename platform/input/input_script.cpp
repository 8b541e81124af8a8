// Scripted input: key events by frame, from VELLUMTIDE_INPUT.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input/input_devices.h"
#include "platform/input/input_feed.h"

namespace {

// Ordered by frame once loaded. The frame is compared with the count of polls since the load.
struct ScriptEvent {
  uint64_t frame;
  int vk;
  bool down;
};

// The script's state: its events, how far it has played, the keys it holds.
struct ScriptState {
  // Guards events, nextEvent and frame. The held flags and the sink are atomic, so they can be
  // read without it.
  std::mutex scriptLock;
  std::vector<ScriptEvent> events;  // by frame
  size_t nextEvent = 0;
  uint64_t frame = 0;
  std::array<std::atomic<bool>, 256> scriptHeld{};
  std::atomic<ScriptKeyDownSink> sink{nullptr};
};
ScriptState& State() {
  static ScriptState state;
  return state;
}

struct KeyName {
  const char* name;
  int vk;
};
constexpr KeyName kNames[] = {
    {"BACK", 0x08},   {"TAB", 0x09},   {"RETURN", 0x0D}, {"SHIFT", 0x10}, {"CONTROL", 0x11}, {"MENU", 0x12},
    {"ESCAPE", 0x1B}, {"SPACE", 0x20}, {"PRIOR", 0x21},  {"NEXT", 0x22},  {"END", 0x23},     {"HOME", 0x24},
    {"LEFT", 0x25},   {"UP", 0x26},    {"RIGHT", 0x27},  {"DOWN", 0x28},  {"INSERT", 0x2D},  {"DELETE", 0x2E},
};

int ParseKey(const std::string& k) {
  // Letters and digits are their own key codes. This test comes before the number parse, so 7
  // means the digit key 0x37 and not code 7.
  if (k.size() == 1 && ((k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= '0' && k[0] <= '9'))) return k[0];
  for (const KeyName& n : kNames)
    if (k == n.name) return n.vk;
  if (k.size() >= 2 && k.size() <= 3 && k[0] == 'F') {
    int n = std::atoi(k.c_str() + 1);
    // The round trip through to_string rejects spellings such as F05 or F1x. F12 gives 0x70 + 11 =
    // 0x7B.
    if (n >= 1 && n <= 24 && std::to_string(n) == k.substr(1)) return 0x70 + n - 1;
  }
  if (k.size() == 7 && k.compare(0, 6, "NUMPAD") == 0 && k[6] >= '0' && k[6] <= '9') return 0x60 + (k[6] - '0');
  char* end = nullptr;
  long v = std::strtol(k.c_str(), &end, 0);
  // The end check refuses trailing characters, and the range keeps the result a valid index into
  // scriptHeld. 0 stays free to mean that the key was not understood.
  if (!k.empty() && end && *end == '\0' && v >= 1 && v <= 255) return static_cast<int>(v);
  return 0;
}

}  // namespace

// Parses into a local list before taking the lock, so a poll waits only for the swap. Good lines
// are loaded even when others fail; empty text leaves no events and no held keys.
bool InputScriptLoad(const std::string& text) {
  ScriptState& s = State();
  std::vector<ScriptEvent> events;
  bool ok = true;
  std::istringstream in(text);
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string frame, key, action, extra;
    if (!(fields >> frame)) continue;  // blank
    fields >> key >> action;
    char* end = nullptr;
    unsigned long long f = std::strtoull(frame.c_str(), &end, 10);
    int vk = ParseKey(key);
    // strtoull accepts a sign and would wrap -1 to a huge frame, so the first character must be a
    // digit.
    bool frameOk = frame[0] >= '0' && frame[0] <= '9' && *end == '\0';
    if (!frameOk || vk == 0 || (action != "down" && action != "up") || (fields >> extra)) {
      std::fprintf(stderr, "vellumtide: input script line %d not understood: %s\n", lineNo, line.c_str());
      ok = false;
      continue;
    }
    events.push_back(ScriptEvent{f, vk, action == "down"});
  }
  // Playback walks the list once, in frame order. The sort is stable so that events of one frame
  // keep their order in the text: down, then up in frame 5 ends released.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  std::lock_guard<std::mutex> lk(s.scriptLock);
  s.events = std::move(events);
  s.nextEvent = 0;
  s.frame = 0;
  for (auto& h : s.scriptHeld) h.store(false);
  return ok;
}

void InputScriptFrame() {
  ScriptState& s = State();
  std::vector<int> pressed;
  {
    std::lock_guard<std::mutex> lk(s.scriptLock);
    while (s.nextEvent < s.events.size() && s.events[s.nextEvent].frame <= s.frame) {
      const ScriptEvent& e = s.events[s.nextEvent++];
      s.scriptHeld[static_cast<size_t>(e.vk)].store(e.down);
      if (e.down) pressed.push_back(e.vk);
    }
    ++s.frame;
  }
  // The sink runs after the lock is released, so it can call InputScriptLoad without deadlock. It
  // gets a press even when the same frame also releases the key.
  if (ScriptKeyDownSink sink = s.sink.load())
    for (int vk : pressed) sink(vk);
}

bool ScriptKeyHeld(int vk) { return vk > 0 && vk <= 255 && State().scriptHeld[static_cast<size_t>(vk)].load(); }

void SetScriptKeyDownSink(ScriptKeyDownSink sink) { State().sink.store(sink); }
