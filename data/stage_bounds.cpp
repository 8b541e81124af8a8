// The active bounds of each thread. A leaf: the bounds of the current stage
// and the catalogue counts come from where those records live (stage_data.cpp,
// databases.cpp).
#include "data/stage_bounds.h"

namespace {
thread_local StageBoundsScope* t_innermost = nullptr;
}  // namespace

StageBounds ActiveStageBounds() { return t_innermost ? t_innermost->bounds_ : CurrentStageBounds(); }

StageBoundsScope::StageBoundsScope(const StageBounds& bounds) : bounds_(bounds), outer_(t_innermost) {
  t_innermost = this;
}

StageBoundsScope::~StageBoundsScope() { t_innermost = outer_; }
