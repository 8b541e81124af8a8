#include "shell/vector.h"

#include "shell/log.h"
#include "shell/window_link.h"

void VectorOutOfRange(int index, int size) {
  ECLogF("err Vector外参照 [%d] ( %d , %d )", index, size, 16);
  ReportLogF("err Vector外参照 [%d] ( %d , %d )", index, size, 16);
  PostCloseToMainWindow();
}

namespace {
// The heap's own bookkeeping for one block, counted with it: lists of a few
// elements each cost far more than their elements.
constexpr size_t kBlockOverhead = 16;
}  // namespace

VectorMeter*& VectorMeter::Current() {
  static thread_local VectorMeter* current = nullptr;
  return current;
}

VectorMeter::VectorMeter(size_t limit) : limit_(limit), previous_(Current()) { Current() = this; }

VectorMeter::~VectorMeter() {
  // Normally the newest; a meter dropped out of order is unlinked where it is.
  VectorMeter** link = &Current();
  while (*link && *link != this) link = &(*link)->previous_;
  if (*link) *link = previous_;
}

void VectorMeter::Allocated(size_t bytes, size_t blocks) {
  VectorMeter* m = Current();
  if (!m) return;
  m->held_ += bytes + blocks * kBlockOverhead;
  if (m->held_ > m->peak_) m->peak_ = m->held_;
}

void VectorMeter::Freed(size_t bytes, size_t blocks) {
  VectorMeter* m = Current();
  if (!m) return;
  // Storage from before the meter was set can be freed under it.
  bytes += blocks * kBlockOverhead;
  m->held_ = m->held_ > bytes ? m->held_ - bytes : 0;
}
