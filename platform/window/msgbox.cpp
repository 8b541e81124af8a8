#include "platform/window/msgbox.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/core/text.h"

namespace {
std::mutex g_lock;
std::vector<RecordedBox> g_record;
std::deque<int> g_answers;
bool g_forceHeadless = true;
}  // namespace

void MessageBoxSetHeadless(bool headless) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_forceHeadless = headless;
}

std::vector<RecordedBox> MessageBoxTakeRecord() {
  std::lock_guard<std::mutex> hold(g_lock);
  std::vector<RecordedBox> out;
  out.swap(g_record);
  return out;
}

void MessageBoxQueueAnswer(int answer) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_answers.push_back(answer);
}

int PlatformMessageBox(const char* text, const char* caption, UINT type) {
  const char* t = text ? text : "";
  const char* c = caption ? caption : "";
  std::fprintf(stderr, "[%s] %s\n", Cp932ToUtf8Lossy(c).c_str(), Cp932ToUtf8Lossy(t).c_str());
  std::lock_guard<std::mutex> hold(g_lock);
  g_record.push_back(RecordedBox{t, c, type});
  if (!g_answers.empty()) {
    int a = g_answers.front();
    g_answers.pop_front();
    return a;
  }
  return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}
