#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/anim_seq.h"

namespace {

// A copy of a built-in sequence, up to and with its closing code.
std::vector<AnimFrame> Copy(const AnimFrame* s) {
  std::vector<AnimFrame> v;
  do v.push_back(*s);
  while ((s++)->cell >= 0);
  return v;
}

// The cells of the first n steps after Start, GetCell of the start first.
std::vector<int> Cells(AnimFrame* const* seqs, int seq, int n) {
  AnimSeq a;
  a.sequences = seqs;
  a.Start(seq);
  std::vector<int> c{a.GetCell()};
  for (int i = 0; i < n; ++i) c.push_back(a.Step());
  return c;
}

TEST(AnimSeq, StrikingShowsThreeCellsThenStandsAgain) {
  std::vector<int> want;
  for (int cell : {0, 1, 2}) want.insert(want.end(), 6, cell);
  want.insert(want.end(), 10, 0);
  EXPECT_EQ(Cells(BattleCharaAnim, 1, 27), want);
  // Standing never changes its cell.
  for (int c : Cells(BattleCharaAnim, 0, 1000)) ASSERT_EQ(c, 0);
}

TEST(AnimSeq, TheEffectEndsOnItsCodeAndStaysThere) {
  std::vector<int> c = Cells(BattleEffectAnim, 0, 40);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(c[static_cast<size_t>(i)], 0) << i;
  for (int i = 11; i < 29; ++i) EXPECT_EQ(c[static_cast<size_t>(i)], 1) << i;
  for (int i = 29; i <= 40; ++i) EXPECT_EQ(c[static_cast<size_t>(i)], -4) << i;
}

TEST(AnimSeq, LoopAndStayCodes) {
  AnimFrame loop[] = {{3, 2, 0}, {4, 1, 0}, {ANIM_LOOP, 0, 0}};
  AnimFrame stay[] = {{5, 1, 0}, {6, 2, 0}, {ANIM_STAY, 0, 0}};
  AnimFrame* const seqs[] = {loop, stay};
  EXPECT_EQ(Cells(seqs, 0, 7), (std::vector<int>{3, 3, 4, 3, 3, 4, 3, 3}));
  EXPECT_EQ(Cells(seqs, 1, 6), (std::vector<int>{5, 6, 6, 6, 6, 6, 6}));
}

TEST(AnimSeq, DurationsScaleWithTheFrameRate) {
  struct Case {
    int fps;
    std::vector<int> standing, striking, effect;
  } cases[] = {
      {60, {INT_MAX}, {6, 6, 6}, {11, 18}},
      {30, {INT_MAX}, {3, 3, 3}, {5, 9}},
      {120, {INT_MAX}, {12, 12, 12}, {22, 36}},
  };
  for (const Case& c : cases) {
    const double scale = c.fps * (1.0 / 60);
    const std::vector<int>* want[] = {&c.standing, &c.striking, &c.effect};
    const AnimFrame* seqs[] = {BattleCharaAnim[0], BattleCharaAnim[1], BattleEffectAnim[0]};
    for (int s = 0; s < 3; ++s) {
      std::vector<AnimFrame> v = Copy(seqs[s]);
      ScaleAnimSequence(v.data(), scale);
      for (size_t i = 0; i < want[s]->size(); ++i) EXPECT_EQ(v[i].duration, (*want[s])[i]) << c.fps << " " << s;
      EXPECT_EQ(v.back().duration, 0);  // the jump still goes to sequence 0
    }
  }
  // A product beyond the int range is held at the largest int.
  AnimFrame big[] = {{0, 2000000000, 0}, {ANIM_LOOP, 0, 0}};
  ScaleAnimSequence(big, 2.0);
  EXPECT_EQ(big[0].duration, INT_MAX);
}

}  // namespace
