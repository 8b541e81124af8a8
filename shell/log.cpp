#include "shell/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/path.h"
#include "platform/window/msgbox.h"
#include "shell/helpers.h"
#include "shell/window_link.h"

namespace {

std::mutex g_reportLock;
std::string g_reportHostPath;  // guarded by g_reportLock
// Set once a log is open: until then a report is neither formatted nor built,
// which keeps the loaders fast where nothing logs (tools, fuzzing).
std::atomic<bool> g_reportOpen{false};
std::atomic<FullScreenBoxFn> g_fullScreenBox{nullptr};

// One line ending per line: a single trailing newline of the text is the
// line's own, every other newline starts a further line.
bool AppendReportLine(const std::string& text) {
  std::string body = text;
  if (!body.empty() && body.back() == '\n') body.pop_back();
  std::string out;
  out.reserve(body.size() + 8);
  for (char c : body) {
    if (c == '\n') {
      if (!out.empty() && out.back() == '\r') out.pop_back();
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
  out += "\r\n";
  std::lock_guard<std::mutex> hold(g_reportLock);
  if (g_reportHostPath.empty()) return false;
  // "r+": the file must still exist; a deleted log loses the line.
  FILE* f = std::fopen(g_reportHostPath.c_str(), "r+b");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0 && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace

bool ReportLogOpen(const char* path) {
  std::string host;
  if (ResolveDataPathForWrite(path, host) != PathStatus::Ok) return false;
  FILE* f = std::fopen(host.c_str(), "wb");
  if (!f) return false;
  std::fclose(f);
  std::lock_guard<std::mutex> hold(g_reportLock);
  g_reportHostPath = host;
  g_reportOpen.store(true);
  return true;
}

bool ReportLogF(const char* fmt, ...) {
  if (!g_reportOpen.load()) return false;
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatBounded(5120, fmt, ap);
  va_end(ap);
  return AppendReportLine(text);
}

bool ReportLogECF(const char* fmt, ...) {
  if (!g_reportOpen.load()) return false;
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatBounded(1024, fmt, ap);
  va_end(ap);
  if (!AppendReportLine(text)) return false;
  ECLogText(text.c_str());
  return true;
}

bool ReportLogErrorBoxF(const char* fmt, ...) {
  if (!g_reportOpen.load()) return false;
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatBounded(1024, fmt, ap);
  va_end(ap);
  if (!AppendReportLine(text)) return false;
  ECLogText(text.c_str());
  ErrorBox(text.c_str());
  return true;
}

void ECLogInit(bool, const char*) {}
void ECLog(const char*) {}
void ECLogText(const char*) {}
void ECLogF(const char*, ...) {}
void DebugBoxF(const char*, ...) {}

int AppMessageBox(const char* text, const char* caption, UINT type) {
  if (FullScreenBoxFn fn = g_fullScreenBox.load()) return fn(text, caption, type);
  return PlatformMessageBox(text, caption, type);
}

int ErrorBox(const char* text) { return AppMessageBox(text, "エラー", MB_OK); }

int ErrorBoxF(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatBounded(1024, fmt, ap);
  va_end(ap);
  return ErrorBox(text.c_str());
}

void NoMemoryBox() {
  ErrorBox("メモリが不足しています！");
  PostCloseToMainWindow();
}

void SetFullScreenBox(FullScreenBoxFn fn) { g_fullScreenBox.store(fn); }
