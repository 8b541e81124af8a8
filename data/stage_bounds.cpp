#include "data/stage_bounds.h"

#include "data/chara_data.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "data/stage_data.h"

namespace {
thread_local StageBoundsScope* t_innermost = nullptr;
}  // namespace

void FillCatalogueCounts(StageBounds& b) {
  b.landCount = g_LandTable.count();
  b.itemCount = g_ItemTable.count();
  b.friendCount = g_FriendTable.count();
  b.skillCount = g_SkillTable.count();
}

StageBounds DefaultStageBounds() {
  StageBounds b;
  FillCatalogueCounts(b);
  return b;
}

StageBounds CurrentStageBounds() {
  StageBounds b = g_StageData.Bounds();
  FillCatalogueCounts(b);
  return b;
}

StageBounds ActiveStageBounds() { return t_innermost ? t_innermost->bounds_ : CurrentStageBounds(); }

StageBoundsScope::StageBoundsScope(const StageBounds& bounds) : bounds_(bounds), outer_(t_innermost) {
  t_innermost = this;
}

StageBoundsScope::~StageBoundsScope() { t_innermost = outer_; }
