#pragma once
// The bounds that the clamps of event, enemy-placement and map-behaviour
// records check against while they are read or written: the stage's size,
// group and placement counts and the catalogue sizes. A stage being loaded
// publishes its own bounds for the records inside it; everything read outside
// a stage (the start event) is checked against the default stage of 20 x 15
// cells and two groups. Tools and fixtures fill a record of their own.
#include <climits>

struct StageBounds {
  int width = 20;
  int height = 15;
  int groupCount = 2;
  int unitCount = 0;
  // Records of the catalogue tables (Land.dat, Item.dat, Friend.dat, Skill.dat).
  int landCount = 0;
  int itemCount = 0;
  int friendCount = 0;
  int skillCount = 0;
  // Set while a stage file that stores its groups after its units and events is
  // read: the checks of group indexes wait until the groups are known.
  bool groupsPending = false;
};

// The default stage with the catalogue sizes of the loaded tables.
StageBounds DefaultStageBounds();
// The current stage (g_StageData) with the catalogue sizes of the loaded tables.
StageBounds CurrentStageBounds();
// Puts the sizes of the loaded catalogue tables into `b`.
void FillCatalogueCounts(StageBounds& b);

// The bounds that records read or written now are checked against: those of the
// innermost StageBoundsScope of this thread, or else the current stage's.
StageBounds ActiveStageBounds();

// Makes `bounds` the active bounds of this thread for the life of the object.
// Scopes nest; the object keeps its own copy, which Set may replace.
class StageBoundsScope {
 public:
  explicit StageBoundsScope(const StageBounds& bounds);
  ~StageBoundsScope();
  StageBoundsScope(const StageBoundsScope&) = delete;
  StageBoundsScope& operator=(const StageBoundsScope&) = delete;
  void Set(const StageBounds& bounds) { bounds_ = bounds; }

 private:
  friend StageBounds ActiveStageBounds();
  StageBounds bounds_;
  StageBoundsScope* outer_;
};
