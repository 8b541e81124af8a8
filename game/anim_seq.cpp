/*
 * Steps through tables of frames in which a negative cell is a code that closes the sequence. The
 * durations are scaled in place, so scaling has to come before playback, and a second call would
 * scale the already scaled values.
 */
#include "game/anim_seq.h"

#include <climits>
#include <initializer_list>

namespace {

AnimFrame g_standing[] = {{0, INT_MAX, 0}, {ANIM_LOOP, 0, 0}};
// Three cells of 6 ticks, 18 in all, then a switch to sequence 0, standing.
AnimFrame g_striking[] = {{0, 6, 0}, {1, 6, 0}, {2, 6, 0}, {ANIM_JUMP, 0, 0}};
AnimFrame g_effect[] = {{0, 11, 0}, {1, 18, 0}, {-4, 0, 0}};

}  // namespace

void ScaleAnimSequence(AnimFrame* f, double frameScale) {
  // Stops at the closing code: a jump's duration is a sequence number.
  for (; f->cell >= 0; ++f) {
    if (f->duration == INT_MAX) continue;
    double d = f->duration * frameScale;
    // Truncates: 11 ticks at 0.5 become 5.
    f->duration = d >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(d);
  }
}

AnimFrame* const BattleCharaAnim[2] = {g_standing, g_striking};
AnimFrame* const BattleEffectAnim[1] = {g_effect};

void ScaleAnimTables(double frameScale) {
  for (AnimFrame* s : {g_standing, g_striking, g_effect}) ScaleAnimSequence(s, frameScale);
}

void AnimSeq::Start(int nSeq) {
  frame = 0;
  tick = 0;
  seq = nSeq;
}

int AnimSeq::Step() {
  const AnimFrame* s = sequences[seq];
  // Reading on past such a code would run off the table.
  if (s[frame].cell < ANIM_JUMP) return s[frame].cell;
  // Counting comes before the test, so a duration scaled to 0 still lasts one tick.
  if (++tick >= s[frame].duration) {
    ++frame;
    tick = 0;
    switch (s[frame].cell) {
      case ANIM_STAY:
        if (frame > 0) --frame;
        break;
      case ANIM_LOOP: frame = 0; break;
      case ANIM_JUMP: Start(s[frame].duration); break;
      default: break;
    }
  }
  return GetCell();
}

int AnimSeq::GetCell() const { return sequences[seq][frame].cell; }
