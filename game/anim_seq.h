#pragma once
// The animation stepper: plays a frame sequence from a static table one tick
// at a time, with the codes that end, loop or switch a sequence.

// A cell of 0 or more is a picture cell; below 0 the codes:
constexpr int ANIM_STAY = -1;  // stay on the frame before
constexpr int ANIM_LOOP = -2;  // the sequence again from frame 0
constexpr int ANIM_JUMP = -3;  // the sequence numbered by `duration`
// Any other negative cell is handed to the caller as it stands (the battle's
// effect ends on -4).

struct AnimFrame {
  int cell;
  int duration;  // ticks; for ANIM_JUMP the sequence to switch to
  int unused;
};

class AnimSeq {
 public:
  // frame = tick = 0 on sequence `seq` of `sequences`.
  void Start(int nSeq);
  // One tick; the cell of the frame it then stands on, which may be a code.
  // A stepper standing on a code below ANIM_JUMP stays there.
  int Step();
  int GetCell() const;

  int frame = 0;
  int tick = 0;
  AnimFrame* const* sequences = nullptr;
  int seq = 0;
};

// The built-in tables: the unit pictures (0 standing, 1 striking) and the
// battle effect, with durations designed for 60 frames per second.
extern AnimFrame* const BattleCharaAnim[2];
extern AnimFrame* const BattleEffectAnim[1];

// Every picture frame's duration of one sequence times frameScale, as
// ScaleAnimTables does it; the closing code is left alone.
void ScaleAnimSequence(AnimFrame* sequence, double frameScale);
// Start-up: every duration of the built-in tables times frameScale
// (FrameRate / 60), truncated; a frame held for ever (the largest int) stays
// held, and a product beyond the int range is held at the largest int. Once.
void ScaleAnimTables(double frameScale);
