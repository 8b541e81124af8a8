/*
 * Applies arithmetic operations to integers, compares values and formats numbers as text. Results
 * of add, subtract, multiply and divide wrap to 32 bits before being limited to the caller's
 * range. Both public comparisons share one template, so the integer and real versions follow the
 * same rules.
 */
#include "data/value_op.h"

#include <cstdlib>

const char* const g_szValueOpName[7] = {"＝", "＋", "－", "×", "÷", "％", ""};
const char* const g_szCompareName[7] = {"である", "でない", "以上", "以下", "より上", "より下", ""};
const char* const g_szBgmKindName[5] = {"ステージ", "戦闘", "ワールドマップ", "タイトル", ""};
const char* const g_szBgmKindName3[4] = {"ステージ", "戦闘", "ワールドマップ", ""};

namespace {
// The low 32 bits as a two's-complement int32: the wrap of the original's
// 32-bit arithmetic, without signed overflow.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
}  // namespace

void ApplyValueOp(int& value, int operand, VALUEOP op, int min, int max) {
  const int64_t v = value;
  switch (op) {
    case VALUEOP_SET: value = operand; break;
    case VALUEOP_ADD: value = Wrap32(v + operand); break;
    case VALUEOP_SUB: value = Wrap32(v - operand); break;
    case VALUEOP_MUL: value = Wrap32(v * operand); break;
    case VALUEOP_DIV:
      // A zero divisor leaves the value as it was, though the limits below still apply.
      if (operand != 0) value = Wrap32(v / operand);
      break;
    case VALUEOP_PERCENT: {
      // Rounds halves away from zero: 33 at 5 percent is 1.65 and becomes 2, and -33 becomes -2.
      // The product wraps before it is scaled.
      double p = static_cast<double>(Wrap32(v * operand)) * 0.01;
      p = p >= 0.0 ? p + 0.5 : p - 0.5;
      value = static_cast<int>(p);
      break;
    }
    default: break;
  }
  if (value < min)
    value = min;
  else if (value > max)
    value = max;
}

namespace {
template <class L, class R>
bool Compare(L left, R right, COMPARE kind) {
  switch (kind) {
    case COMPARE_EQUAL: return left == right;
    case COMPARE_NOTEQUAL: return left != right;
    case COMPARE_ATLEAST: return left >= right;
    case COMPARE_ATMOST: return left <= right;
    case COMPARE_GREATER: return left > right;
    case COMPARE_LESS: return left < right;
  }
  return false;
}
}  // namespace

bool CompareValue(int left, int right, COMPARE kind) { return Compare(left, right, kind); }

bool CompareRealValue(double left, int right, COMPARE kind) { return Compare(left, static_cast<double>(right), kind); }

void IntToText(std::string& out, int value, int width, int keepZeros, int plus) {
  // Negated in 64 bits because the magnitude of the lowest int does not fit an int.
  uint64_t mag = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  int digits = 1;
  for (uint64_t m = mag / 10; m != 0; m /= 10) ++digits;
  // Width counts digits only, and the sign goes in front: -7 at width 3 gives "-007", or "-  7"
  // without kept zeros. A width that is too small grows, so no digit is lost.
  if (width <= 0 || width < digits) width = digits;
  std::string text(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i) {
    text[static_cast<size_t>(i)] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  }
  // Stops before the last character, so the value 0 still shows one digit.
  if (!keepZeros)
    for (size_t i = 0; i + 1 < text.size() && text[i] == '0'; ++i) text[i] = ' ';
  if (value < 0)
    out = "-" + text;
  else if (plus)
    out = "+" + text;
  else
    out = text;
}
