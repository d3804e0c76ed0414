// Evaluation of a coded formula. The rule is a recursive descent over the
// text: a literal is a value, a text wrapped in balanced parentheses is its
// inside, anything else splits at its rightmost loosest operator outside all
// brackets, right operand first. Here that descent runs on an explicit
// stack, and the questions it asks of each piece of text (is it a literal,
// is it wrapped, where does it split) are answered from tables built once,
// so that neither a deep nesting nor a long operator chain can exhaust the
// stack or make the work quadratic.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "formula/Formula.h"
#include "formula/FormulaArithmetic.h"
#include "formula/FormulaValue.h"
#include "formula/MathError.h"
#include "formula/Range.h"
#include "formula/SharedRandom.h"

namespace {
// Longer texts (after the parameter values are substituted) are refused:
// the tables cost a few dozen bytes per character.
constexpr size_t MaxEvaluatedLength = size_t(1) << 21;

using ValueInterval = std::pair<int64_t, int64_t>;

// A range as it travels through an evaluation: the intervals of Front in
// reverse order, then those of Back. Unions move the smaller operand's
// intervals onto the larger one, so long chains of unions stay cheap in
// either direction of nesting.
struct EvaluatedValue {
  bool IsNumber = true;
  Real Number = 0;
  std::vector<ValueInterval> Front;
  std::vector<ValueInterval> Back;

  size_t Size() const { return Front.size() + Back.size(); }

  Range ToRange() const {
    Range range;
    range.LowBounds.reserve(Size());
    range.HighBounds.reserve(Size());
    for (auto it = Front.rbegin(); it != Front.rend(); ++it) {
      range.AddInterval(it->first, it->second);
    }
    for (const ValueInterval& interval : Back) {
      range.AddInterval(interval.first, interval.second);
    }
    return range;
  }

  Real AsNumber(RandomGenerator& random) const {
    return IsNumber ? Number : ToRange().RandomValue(random);
  }

  static EvaluatedValue FromNumber(Real x) {
    EvaluatedValue value;
    value.Number = x;
    return value;
  }

  static EvaluatedValue FromRange(const Range& range) {
    EvaluatedValue value;
    value.IsNumber = false;
    for (int32_t i = 0; i < range.Count; ++i) {
      value.Back.emplace_back(range.LowBounds[i], range.HighBounds[i]);
    }
    return value;
  }
};

EvaluatedValue Union(EvaluatedValue left, EvaluatedValue right) {
  if (left.Size() >= right.Size()) {
    for (auto it = right.Front.rbegin(); it != right.Front.rend(); ++it) {
      left.Back.push_back(*it);
    }
    left.Back.insert(left.Back.end(), right.Back.begin(), right.Back.end());
    return left;
  }
  for (auto it = left.Back.rbegin(); it != left.Back.rend(); ++it) {
    right.Front.push_back(*it);
  }
  right.Front.insert(right.Front.end(), left.Front.begin(), left.Front.end());
  return right;
}

EvaluatedValue UnionWithNumber(EvaluatedValue range, Real number) {
  Range point;
  point.AddValue(number);
  for (int32_t i = 0; i < point.Count; ++i) {
    range.Back.emplace_back(point.LowBounds[i], point.HighBounds[i]);
  }
  return range;
}

EvaluatedValue ApplyOperator(char op, EvaluatedValue left, EvaluatedValue right,
                             RandomGenerator& random) {
  if (IsNumericOperator(op)) {
    const Real a = left.AsNumber(random);
    const Real b = right.AsNumber(random);
    Real result = 0;
    if (!CombineNumbers(op, a, b, result)) {
      throw EMathError("Floating point fault in a formula operator");
    }
    return EvaluatedValue::FromNumber(result);
  }
  switch (op) {
  case '$': {
    const int64_t a = left.IsNumber ? RoundToInt64(left.Number) : left.ToRange().LowBound();
    const int64_t b = right.IsNumber ? RoundToInt64(right.Number) : right.ToRange().HighBound();
    Range range;
    range.AddInterval(a, b);
    return EvaluatedValue::FromRange(range);
  }
  case '#': {
    bool inside = false;
    if (left.IsNumber && right.IsNumber) {
      inside = left.Number == right.Number;
    } else if (!left.IsNumber && right.IsNumber) {
      inside = left.ToRange().Contains(right.Number);
    } else if (left.IsNumber) {
      inside = right.ToRange().Contains(left.Number);
    } else {
      const Real drawn = left.ToRange().RandomValue(random);
      inside = right.ToRange().Contains(drawn);
    }
    return EvaluatedValue::FromNumber(inside ? 1 : 0);
  }
  case '&':
  case '|': {
    if (left.IsNumber && right.IsNumber) {
      const bool a = left.Number != 0;
      const bool b = right.Number != 0;
      return EvaluatedValue::FromNumber((op == '&' ? (a && b) : (a || b)) ? 1 : 0);
    }
    if (!left.IsNumber && !right.IsNumber) {
      return Union(std::move(left), std::move(right));
    }
    if (left.IsNumber) {
      return UnionWithNumber(std::move(right), left.Number);
    }
    return UnionWithNumber(std::move(left), right.Number);
  }
  default:
    return EvaluatedValue::FromNumber(0);
  }
}

// Range minimum (or maximum) over a fixed array, bottom-up segment tree.
template <typename T, typename Better> class SegmentTree {
public:
  SegmentTree() = default;
  explicit SegmentTree(const std::vector<T>& values, T neutral)
      : Size(values.size()), Neutral(neutral), Tree(2 * values.size(), neutral) {
    std::copy(values.begin(), values.end(), Tree.begin() + static_cast<ptrdiff_t>(Size));
    for (size_t i = Size; i-- > 1;) {
      Tree[i] = Pick(Tree[2 * i], Tree[2 * i + 1]);
    }
  }
  // Best over positions [first, last).
  T Query(size_t first, size_t last) const {
    T best = Neutral;
    for (first += Size, last += Size; first < last; first /= 2, last /= 2) {
      if (first & 1) {
        best = Pick(best, Tree[first++]);
      }
      if (last & 1) {
        best = Pick(best, Tree[--last]);
      }
    }
    return best;
  }

private:
  static T Pick(T a, T b) { return Better()(a, b) ? a : b; }
  size_t Size = 0;
  T Neutral{};
  std::vector<T> Tree;
};

class FormulaText {
public:
  explicit FormulaText(const std::string& text) : Text(text) {
    const size_t n = text.size();
    ParenDepth.assign(n + 1, 0);
    BracketDepth.assign(n + 1, 0);
    NumberEnd.assign(n + 1, static_cast<int32_t>(n));
    RangeEnd.assign(n + 1, static_cast<int32_t>(n));
    DigitEnd.assign(n + 1, static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) {
      const char c = text[i];
      ParenDepth[i + 1] = ParenDepth[i] + (c == '(') - (c == ')');
      BracketDepth[i + 1] = BracketDepth[i] + (c == '[') - (c == ']');
      if (Formula::OperatorRank(c) > 0) {
        Operators.push_back({ParenDepth[i + 1], BracketDepth[i + 1], static_cast<int32_t>(i)});
      }
    }
    for (size_t i = n; i-- > 0;) {
      const char c = text[i];
      const bool digit = c >= '0' && c <= '9';
      DigitEnd[i] = digit ? DigitEnd[i + 1] : static_cast<int32_t>(i);
      NumberEnd[i] = (digit || c == ',' || c == 'E') ? NumberEnd[i + 1] : static_cast<int32_t>(i);
      RangeEnd[i] = (digit || c == '[' || c == ']' || c == '-' || c == ';' || c == 'h')
                        ? RangeEnd[i + 1]
                        : static_cast<int32_t>(i);
    }
    // Operators grouped by the depths they stand at, in text order within a group.
    std::stable_sort(Operators.begin(), Operators.end(),
                     [](const OperatorPlace& a, const OperatorPlace& b) {
                       return std::tie(a.Paren, a.Bracket) < std::tie(b.Paren, b.Bracket);
                     });
    std::vector<int64_t> keys(Operators.size());
    for (size_t j = 0; j < Operators.size(); ++j) {
      keys[j] = (int64_t(Formula::OperatorRank(text[Operators[j].Position])) << 32) | int64_t(j);
    }
    BestOperator = SegmentTree<int64_t, std::greater<int64_t>>(keys, -1);
    DepthMinimum =
        SegmentTree<int32_t, std::less<int32_t>>(ParenDepth, std::numeric_limits<int32_t>::max());
  }

  bool IsNumberText(int32_t first, int32_t last) const { return NumberEnd[first] > last; }
  bool IsDigitsOnly(int32_t first, int32_t last) const { return DigitEnd[first] > last; }

  bool IsRangeLiteral(int32_t first, int32_t last) const {
    return last > first && Text[first] == '[' && Text[last] == ']' && RangeEnd[first] > last;
  }

  // Starts with "(", ends with ")" and the parentheses in between balance.
  bool IsWrapped(int32_t first, int32_t last) const {
    if (last <= first || Text[first] != '(' || Text[last] != ')') {
      return false;
    }
    const int32_t base = ParenDepth[first + 1];
    if (ParenDepth[last] != base) {
      return false;
    }
    return last < first + 2 || DepthMinimum.Query(first + 2, last + 1) >= base;
  }

  // The rightmost of the loosest operators at the depth the piece starts
  // at; -1 when there is none.
  int32_t FindSplitOperator(int32_t first, int32_t last) const {
    const int32_t paren = ParenDepth[first];
    const int32_t bracket = BracketDepth[first];
    const auto lower = std::lower_bound(Operators.begin(), Operators.end(),
                                        OperatorPlace{paren, bracket, first}, ByDepthThenPosition);
    const auto upper = std::upper_bound(Operators.begin(), Operators.end(),
                                        OperatorPlace{paren, bracket, last}, ByDepthThenPosition);
    if (lower >= upper) {
      return -1;
    }
    const int64_t best = BestOperator.Query(static_cast<size_t>(lower - Operators.begin()),
                                            static_cast<size_t>(upper - Operators.begin()));
    return Operators[static_cast<size_t>(best & 0xFFFFFFFF)].Position;
  }

private:
  struct OperatorPlace {
    int32_t Paren;
    int32_t Bracket;
    int32_t Position;
  };
  static bool ByDepthThenPosition(const OperatorPlace& a, const OperatorPlace& b) {
    return std::tie(a.Paren, a.Bracket, a.Position) < std::tie(b.Paren, b.Bracket, b.Position);
  }

  const std::string& Text;
  std::vector<int32_t> ParenDepth;   // depth before position i
  std::vector<int32_t> BracketDepth; // likewise for square brackets
  std::vector<int32_t> NumberEnd;    // first position from i on that is no number character
  std::vector<int32_t> RangeEnd;     // likewise for range-literal characters
  std::vector<int32_t> DigitEnd;     // likewise for digits
  std::vector<OperatorPlace> Operators;
  SegmentTree<int64_t, std::greater<int64_t>> BestOperator;
  SegmentTree<int32_t, std::less<int32_t>> DepthMinimum;
};

// False when the evaluation fails; once it has failed nothing more is
// computed or drawn, as the descent returns 0 all the way up.
bool EvaluateText(const std::string& text, EvaluatedValue& result, RandomGenerator& random) {
  const FormulaText table(text);
  struct Task {
    int32_t First;
    int32_t Last;
    int32_t Operator; // -1: evaluate First..Last; otherwise combine the two values on top
  };
  std::vector<Task> tasks = {{0, static_cast<int32_t>(text.size()) - 1, -1}};
  std::vector<EvaluatedValue> values;
  try {
    while (!tasks.empty()) {
      const Task task = tasks.back();
      tasks.pop_back();
      if (task.Operator >= 0) {
        EvaluatedValue left = std::move(values.back());
        values.pop_back();
        EvaluatedValue right = std::move(values.back());
        values.pop_back();
        values.push_back(
            ApplyOperator(text[task.Operator], std::move(left), std::move(right), random));
        continue;
      }
      int32_t first = task.First;
      int32_t last = task.Last;
      while (true) {
        if (first > last) {
          values.push_back(EvaluatedValue::FromNumber(0));
          break;
        }
        if (last - first < 18 && table.IsDigitsOnly(first, last)) {
          // Plain whole numbers, the most common literal, read without a detour.
          int64_t number = 0;
          for (int32_t i = first; i <= last; ++i) {
            number = number * 10 + (text[i] - '0');
          }
          values.push_back(EvaluatedValue::FromNumber(static_cast<Real>(number)));
          break;
        }
        if (table.IsNumberText(first, last) || table.IsRangeLiteral(first, last)) {
          FormulaValue literal;
          literal.ParseLiteral(text.substr(first, last - first + 1));
          values.push_back(literal.IsNumber ? EvaluatedValue::FromNumber(literal.Number)
                                            : EvaluatedValue::FromRange(literal.RangeValue));
          break;
        }
        if (table.IsWrapped(first, last)) {
          ++first;
          --last;
          continue;
        }
        const int32_t split = table.FindSplitOperator(first, last);
        if (split < 0) {
          return false;
        }
        tasks.push_back({first, last, split});
        tasks.push_back({first, split - 1, -1});
        tasks.push_back({split + 1, last, -1});
        break;
      }
    }
  } catch (const EMathError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  }
  result = std::move(values.back());
  return true;
}

// One parameter after the other, as a whole-text replace each: a value put
// in for one reference can complete a later one ('[p[p1]2]' with parameter
// 1 = 3 reads parameter 32).
std::string SubstituteParameters(const std::string& text, const int32_t* values) {
  std::string result = text;
  for (int n = 1; n <= Formula::ParameterCount; ++n) {
    if (result.find("[p") == std::string::npos) {
      break;
    }
    const int32_t v = values[n - 1];
    result = ReplaceAll(result, "[p" + std::to_string(n) + "]",
                        v < 0 ? "(0" + std::to_string(v) + ")" : std::to_string(v));
  }
  return result;
}
} // namespace

void Formula::EvaluateFormula(const std::array<int32_t, ParameterCount>& Values) {
  EvaluateFormula(Values.data(), CurrentRandom());
}

void Formula::EvaluateFormula(const int32_t* Values) {
  EvaluateFormula(Values, CurrentRandom());
}

void Formula::EvaluateFormula(const std::array<int32_t, ParameterCount>& Values,
                              RandomGenerator& Random) {
  EvaluateFormula(Values.data(), Random);
}

void Formula::EvaluateFormula(const int32_t* Values, RandomGenerator& Random) {
  if (HasError) {
    return;
  }
  const std::string text = "(" + SubstituteParameters(PreparedText, Values) + ")";
  Real x = 0;
  EvaluatedValue value;
  if (text.size() > MaxEvaluatedLength || !EvaluateText(text, value, Random)) {
    EvalFailed = true;
  } else {
    x = value.AsNumber(Random);
  }
  ResultValue = FormulaResultValue(x);
  if (EvalFailed) {
    HasError = true;
    ResultValue = 0;
  }
}
