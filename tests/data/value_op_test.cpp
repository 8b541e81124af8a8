/*
 * Runs table-driven checks on helpers that apply an operation to a value and clamp it, compare two
 * numbers, and format an int as text. Operation and comparison kinds travel as plain ints and are
 * cast to their enums at the call, so codes outside the enums can be tested beside the valid ones.
 * The expectations pin wrap-around at the int limits as well as ordinary results.
 */
#include <gtest/gtest.h>

#include <climits>

#include "data/value_op.h"

TEST(ApplyValueOp, OperationsWrapThenClamp) {
  struct Case {
    int value, operand, op, min, max, expected;
  };
  // Wrapping must come before the clamp: 999999 x 3000 is 2999997000, which wraps to -1294970296
  // and clamps to -999999, where wider arithmetic would give 999999.
  const Case cases[] = {
      {3, 9, VALUEOP_SET, -999999, 999999, 9},
      {3, 9, VALUEOP_ADD, -999999, 999999, 12},
      {3, 9, VALUEOP_SUB, -999999, 999999, -6},
      {3, 9, VALUEOP_MUL, -999999, 999999, 27},
      {-7, 2, VALUEOP_DIV, -999999, 999999, -3},     // toward zero
      {7, 50, VALUEOP_PERCENT, -999999, 999999, 4},  // 3.5 away from zero
      {-7, 50, VALUEOP_PERCENT, -999999, 999999, -4},
      {5, 0, VALUEOP_DIV, 0, 3, 3},                           // the value stays, the clamp still runs
      {INT_MIN, -1, VALUEOP_DIV, INT_MIN, INT_MAX, INT_MIN},  // wraps, no trap
      {999999, 3000, VALUEOP_MUL, -999999, 999999, -999999},  // 2999997000 wraps negative first
      {INT_MAX, 1, VALUEOP_ADD, INT_MIN, INT_MAX, INT_MIN},
      {INT_MIN, 1, VALUEOP_SUB, INT_MIN, INT_MAX, INT_MAX},
      {5000000, 0, 6, -999999, 999999, 999999},  // unknown op: clamp only
      {5, 0, -1, 10, 20, 10},
      {1000000, 1000000, VALUEOP_SET, -999999, 999999, 999999},
      {0, -1000000, VALUEOP_SET, -999999, 999999, -999999},
      {5, 1, VALUEOP_SET, 10, 0, 10},  // inverted bounds: below min wins
  };
  for (const Case& c : cases) {
    int v = c.value;
    // The result is written back into v, so each row starts from a fresh copy and c.value stays
    // intact for the failure message.
    ApplyValueOp(v, c.operand, static_cast<VALUEOP>(c.op), c.min, c.max);
    EXPECT_EQ(v, c.expected) << c.value << " op " << c.op << " " << c.operand;
  }
}

TEST(CompareValue, SixKindsAndNoOthers) {
  // For (1, 2), (2, 2), (3, 2): which kinds hold.
  const bool expected[6][3] = {
      {false, true, false}, {true, false, true},  {false, true, true},
      {true, true, false},  {false, false, true}, {true, false, false},
  };
  // The kind is the row index, so the table also pins the numeric order of COMPARE. Row 2, for
  // instance, holds for 2 and 3 against 2: greater or equal.
  for (int kind = 0; kind < 6; ++kind)
    for (int left = 1; left <= 3; ++left) {
      EXPECT_EQ(CompareValue(left, 2, static_cast<COMPARE>(kind)), expected[kind][left - 1]) << kind << " " << left;
      EXPECT_EQ(CompareRealValue(left, 2, static_cast<COMPARE>(kind)), expected[kind][left - 1]) << kind << " " << left;
    }
  for (int kind : {-1, 6, 100}) {
    EXPECT_FALSE(CompareValue(2, 2, static_cast<COMPARE>(kind)));
    EXPECT_FALSE(CompareRealValue(2.0, 2, static_cast<COMPARE>(kind)));
  }
  EXPECT_TRUE(CompareRealValue(100.0 / 3.0, 33, COMPARE_GREATER));  // a fraction is not truncated
  EXPECT_FALSE(CompareRealValue(100.0 / 3.0, 33, COMPARE_EQUAL));
}

TEST(IntToText, WidthZerosAndSigns) {
  struct Case {
    int value, width, keepZeros, plus;
    const char* expected;
  };
  const Case cases[] = {
      {5, 3, 0, 0, "  5"},
      {-5, 3, 0, 0, "-  5"},
      {0, 2, 0, 0, " 0"},
      {7, 0, 1, 1, "+7"},
      {1, 2, 1, 0, "01"},
      {99, 2, 1, 0, "99"},
      {12345, 2, 0, 0, "12345"},
      {0, 0, 0, 1, "+0"},
      {-3, 0, 0, 1, "-3"},
      {INT_MIN, 0, 0, 0, "-2147483648"},
      {INT_MAX, 12, 1, 0, "002147483647"},
  };
  for (const Case& c : cases) {
    // The old text must be replaced, not appended to. Width covers the digits without the sign, so
    // -5 at width 3 takes four characters.
    std::string out = "junk";
    IntToText(out, c.value, c.width, c.keepZeros, c.plus);
    EXPECT_EQ(out, c.expected) << c.value;
  }
}
