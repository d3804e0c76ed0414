#include "formula/CompiledFormula.h"

#include <algorithm>
#include <array>

#include "formula/CPVarClass.h"
#include "formula/CalcParseClass.h"
#include "formula/FormulaArithmetic.h"
#include "formula/IntervalDraw.h"
#include "formula/MathError.h"

namespace {
// Longer or deeper formulas keep the text-rewriting evaluator, which is
// built for any size; no quest formula comes near these bounds, and they
// keep compiling (which recurses) and one evaluation's work space small.
constexpr size_t MaxCompiledLength = 2048;
constexpr int MaxCompileDepth = 200;
constexpr uint64_t MaxWorkIntervals = 1 << 16;

enum StepCode : uint8_t {
  PushNumber,    // Numbers[First]
  PushParameter, // Values[First]
  PushRange,     // Intervals[First .. First + Count)
  Fail,          // a piece that is no literal and has no operator, or a literal that cannot be read
  CombineTwoNumbers,
  CombineAsNumbers, // a numeric operator with a range operand: each is drawn, left first
  MakeRange,        // "$"
  Membership,       // "#"
  Logical,          // "&" and "|" on two numbers
  Union,            // "&" and "|" with a range operand
};

using Interval = CompiledFormula::Interval;
using Step = CompiledFormula::Step;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsNumberChar(char c) {
  return IsDigit(c) || c == ',' || c == 'E';
}

bool IsRangeLiteralChar(char c) {
  return IsDigit(c) || c == '[' || c == ']' || c == '-' || c == ';' || c == 'h';
}
} // namespace

// Takes the evaluator's descent over the text once, parameter references
// standing in as atoms, and writes down what each piece does.
class FormulaCompiler {
public:
  // Compiles the prepared text into Formula; leaves Formula as it is when
  // the text is to be evaluated by the text-rewriting evaluator.
  static void Run(CompiledFormula& formula) {
    if (formula.Prepared.size() > MaxCompiledLength) {
      return;
    }
    const std::string text = "(" + formula.Prepared + ")";
    CompiledFormula compiled;
    FormulaCompiler compiler(text, compiled);
    if (!compiler.Compile()) {
      return;
    }
    formula.Compiled = true;
    formula.ResultIsRange = compiled.ResultIsRange;
    formula.Program = std::move(compiled.Program);
    formula.Numbers = std::move(compiled.Numbers);
    formula.Intervals = std::move(compiled.Intervals);
    formula.NumberDepth = compiled.NumberDepth;
    formula.RangeDepth = compiled.RangeDepth;
    formula.WorkIntervals = compiled.WorkIntervals;
  }

private:
  FormulaCompiler(const std::string& text, CompiledFormula& formula)
      : Text(text), Formula(formula), AtomAt(text.size(), -1) {}

  bool Compile() {
    if (!FindAtoms()) {
      return false;
    }
    if (!CompilePiece(0, static_cast<int32_t>(Text.size()) - 1, 0)) {
      return false;
    }
    if (!Ended) {
      Formula.ResultIsRange = Types.back().IsRange;
    }
    return true;
  }

  struct Atom {
    int32_t Last;
    uint32_t Parameter; // 0-based
  };
  struct StaticType {
    bool IsRange;
    uint64_t Intervals; // at most, for a range
  };

  // Every "[p" must begin a reference the substitution replaces whole
  // ("[p1]" .. "[p48]"); any other one could be completed by a value put in
  // before it ('[p[p1]]'), so the formula is not compiled.
  bool FindAtoms() {
    for (size_t i = 0; i + 1 < Text.size(); ++i) {
      if (Text[i] != '[' || Text[i + 1] != 'p') {
        continue;
      }
      size_t j = i + 2;
      int number = 0;
      while (j < Text.size() && IsDigit(Text[j]) && j < i + 4) {
        number = number * 10 + (Text[j] - '0');
        ++j;
      }
      const bool canonical = j > i + 2 && Text[i + 2] != '0' && j < Text.size() && Text[j] == ']' &&
                             number >= 1 && number <= TCalcParse::ParameterCount;
      if (!canonical) {
        return false;
      }
      Atoms.push_back({static_cast<int32_t>(j), static_cast<uint32_t>(number - 1)});
      for (size_t k = i; k <= j; ++k) {
        AtomAt[k] = static_cast<int32_t>(Atoms.size() - 1);
      }
      i = j;
    }
    return true;
  }

  bool CompilePiece(int32_t first, int32_t last, int depth) {
    if (depth > MaxCompileDepth) {
      return false;
    }
    while (true) {
      if (first > last) {
        PushConstant(0);
        return true;
      }
      const int32_t atom = AtomAt[first];
      if (atom >= 0 && Atoms[atom].Last == last) {
        Emit({PushParameter, 0, 0, Atoms[atom].Parameter, 0});
        Push({false, 0});
        return true;
      }
      if (!HasAtom(first, last)) {
        bool literal = false;
        if (!CompileLiteral(first, last, literal)) {
          return false;
        }
        if (literal || Ended) {
          return true;
        }
      } else if (!NeverALiteral(first, last)) {
        return false;
      }
      if (IsWrapped(first, last)) {
        ++first;
        --last;
        continue;
      }
      int32_t split = -1;
      if (!FindSplit(first, last, split)) {
        return false;
      }
      if (split < 0) {
        Emit({Fail, 0, 0, 0, 0});
        Ended = true;
        return true;
      }
      if (!CompilePiece(split + 1, last, depth + 1)) {
        return false;
      }
      if (Ended) {
        return true;
      }
      if (!CompilePiece(first, split - 1, depth + 1)) {
        return false;
      }
      if (Ended) {
        return true;
      }
      return CompileOperator(Text[split]);
    }
  }

  bool HasAtom(int32_t first, int32_t last) const {
    for (int32_t i = first; i <= last; ++i) {
      if (AtomAt[i] >= 0) {
        return true;
      }
    }
    return false;
  }

  // A piece without references reads as the evaluator reads it.
  bool CompileLiteral(int32_t first, int32_t last, bool& literal) {
    bool digits = last - first < 18;
    for (int32_t i = first; digits && i <= last; ++i) {
      digits = IsDigit(Text[i]);
    }
    if (digits) {
      int64_t number = 0;
      for (int32_t i = first; i <= last; ++i) {
        number = number * 10 + (Text[i] - '0');
      }
      literal = true;
      PushConstant(static_cast<long double>(number));
      return true;
    }
    TCPVariant value;
    try {
      literal = value.ParseLiteral(Text.substr(first, last - first + 1));
    } catch (const EConvertError&) {
      Emit({Fail, 0, 0, 0, 0});
      Ended = true;
      return true;
    }
    if (!literal) {
      return true;
    }
    if (value.IsNumber) {
      PushConstant(value.Number);
      return true;
    }
    const auto offset = static_cast<uint32_t>(Formula.Intervals.size());
    for (int32_t i = 0; i < value.Range.Count; ++i) {
      Formula.Intervals.push_back({value.Range.LowBounds[i], value.Range.HighBounds[i]});
    }
    Emit({PushRange, 0, 0, offset, static_cast<uint32_t>(value.Range.Count)});
    Push({true, static_cast<uint64_t>(value.Range.Count)});
    return true;
  }

  // A value v >= 0 goes in as its digits, a negative one as "(0" + v + ")".
  // A piece holding a reference and more is no literal for any value
  // unless its other characters are all number characters (digits glue to
  // digits) or it is bracketed range text (digits keep it a range literal).
  bool NeverALiteral(int32_t first, int32_t last) const {
    bool numberChars = true;
    bool rangeChars = true;
    for (int32_t i = first; i <= last; ++i) {
      if (AtomAt[i] >= 0) {
        continue;
      }
      numberChars = numberChars && IsNumberChar(Text[i]);
      rangeChars = rangeChars && IsRangeLiteralChar(Text[i]);
    }
    if (numberChars) {
      return false;
    }
    const bool bracketed =
        AtomAt[first] < 0 && Text[first] == '[' && AtomAt[last] < 0 && Text[last] == ']';
    return !(bracketed && rangeChars);
  }

  // References hold no parentheses and a negative value's are balanced, so
  // only the piece's own first and last characters can wrap it.
  bool IsWrapped(int32_t first, int32_t last) const {
    if (last <= first || Text[first] != '(' || Text[last] != ')') {
      return false;
    }
    int64_t depth = 0;
    for (int32_t i = first + 1; i < last; ++i) {
      depth += (Text[i] == '(') - (Text[i] == ')');
      if (depth < 0) {
        return false;
      }
    }
    return depth == 0;
  }

  // The rightmost loosest operator outside all brackets, or -1. False when
  // a negative value's own "-" could stand outside all brackets (a
  // reference right after a surplus ")").
  bool FindSplit(int32_t first, int32_t last, int32_t& split) const {
    int64_t paren = 0;
    int64_t bracket = 0;
    int best = 0;
    split = -1;
    for (int32_t i = first; i <= last; ++i) {
      const int32_t atom = AtomAt[i];
      if (atom >= 0) {
        if (paren == -1 && bracket == 0) {
          return false;
        }
        i = Atoms[atom].Last;
        continue;
      }
      const char c = Text[i];
      paren += (c == '(') - (c == ')');
      bracket += (c == '[') - (c == ']');
      const int rank = TCalcParse::OperatorRank(c);
      if (paren == 0 && bracket == 0 && rank > 0 && rank >= best) {
        best = rank;
        split = i;
      }
    }
    return true;
  }

  bool CompileOperator(char op) {
    const StaticType left = Pop();
    const StaticType right = Pop();
    const auto ranges = static_cast<uint8_t>((left.IsRange ? 1 : 0) | (right.IsRange ? 2 : 0));
    if (IsNumericOperator(op)) {
      Emit({ranges == 0 ? CombineTwoNumbers : CombineAsNumbers, op, ranges, 0, 0});
      Push({false, 0});
      return true;
    }
    if (op == '#') {
      Emit({Membership, op, ranges, 0, 0});
      Push({false, 0});
      return true;
    }
    if (op == '$') {
      Emit({MakeRange, op, ranges, 0, 0});
      Push({true, 1});
      return AddWork(1);
    }
    if (ranges == 0) {
      Emit({Logical, op, ranges, 0, 0});
      Push({false, 0});
      return true;
    }
    const uint64_t size =
        (left.IsRange ? left.Intervals : 1) + (right.IsRange ? right.Intervals : 1);
    Emit({Union, op, ranges, 0, 0});
    Push({true, size});
    return AddWork(size);
  }

  void PushConstant(long double x) {
    Emit({PushNumber, 0, 0, static_cast<uint32_t>(Formula.Numbers.size()), 0});
    Formula.Numbers.push_back(x);
    Push({false, 0});
  }

  void Emit(const Step& step) { Formula.Program.push_back(step); }

  void Push(StaticType type) {
    Types.push_back(type);
    uint32_t& held = type.IsRange ? RangesHeld : NumbersHeld;
    ++held;
    uint32_t& deepest = type.IsRange ? Formula.RangeDepth : Formula.NumberDepth;
    deepest = std::max(deepest, held);
  }

  StaticType Pop() {
    const StaticType type = Types.back();
    Types.pop_back();
    --(type.IsRange ? RangesHeld : NumbersHeld);
    return type;
  }

  // False when one evaluation would need too much work space.
  bool AddWork(uint64_t intervals) {
    Work += intervals;
    Formula.WorkIntervals = static_cast<uint32_t>(std::min(Work, MaxWorkIntervals));
    return Work <= MaxWorkIntervals;
  }

  const std::string& Text;
  CompiledFormula& Formula;
  std::vector<Atom> Atoms;
  std::vector<int32_t> AtomAt; // the atom covering each position, or -1
  std::vector<StaticType> Types;
  uint32_t NumbersHeld = 0;
  uint32_t RangesHeld = 0;
  uint64_t Work = 0;
  bool Ended = false; // a Fail step was written: nothing after it is reached
};

namespace {
struct RangeView {
  const Interval* Data;
  uint32_t Count;
};

long double Draw(const RangeView& range, TRandomGenerator& random) {
  return DrawFromIntervals(
      static_cast<int32_t>(range.Count), [&range](int32_t i) { return range.Data[i].Low; },
      [&range](int32_t i) { return range.Data[i].High; }, random);
}

// As Contains of a range; false in Failed when X cannot be rounded.
bool Contains(const RangeView& range, long double x, bool& failed) {
  int64_t v = 0;
  if (!TryRoundToInt64(x, v)) {
    failed = true;
    return false;
  }
  for (uint32_t i = 0; i < range.Count; ++i) {
    if (range.Data[i].Low <= v && v <= range.Data[i].High) {
      return true;
    }
  }
  return false;
}

int64_t LowBound(const RangeView& range) {
  int64_t low = range.Count == 0 ? 0 : range.Data[0].Low;
  for (uint32_t i = 1; i < range.Count; ++i) {
    low = std::min(low, range.Data[i].Low);
  }
  return low;
}

int64_t HighBound(const RangeView& range) {
  int64_t high = range.Count == 0 ? 0 : range.Data[0].High;
  for (uint32_t i = 1; i < range.Count; ++i) {
    high = std::max(high, range.Data[i].High);
  }
  return high;
}

// Work space of one evaluation: on the stack for the usual small formula,
// otherwise kept per thread and grown once to the largest formula seen.
constexpr uint32_t LocalNumbers = 32;
constexpr uint32_t LocalRanges = 16;
constexpr uint32_t LocalIntervals = 64;

struct ThreadWorkSpace {
  std::vector<long double> Numbers;
  std::vector<RangeView> Ranges;
  std::vector<Interval> Intervals;
};

template <class T> T* Reserved(std::vector<T>& space, uint32_t size) {
  if (space.size() < size) {
    space.resize(size);
  }
  return space.data();
}
} // namespace

CompiledFormula CompiledFormula::Prepare(const std::string& Text, int N) {
  TCalcParse parse;
  parse.PrepareFormula(Text, N);
  CompiledFormula formula;
  formula.Prepared = parse.PreparedText;
  formula.Trivial = parse.IsTrivial;
  formula.PreparationError = parse.HasError;
  if (!formula.PreparationError) {
    FormulaCompiler::Run(formula);
  }
  return formula;
}

CompiledFormula CompiledFormula::Encode(const std::string& Text) {
  CompiledFormula formula;
  formula.Prepared = TCalcParse::EncodeFormula(Text);
  FormulaCompiler::Run(formula);
  return formula;
}

FormulaResult CompiledFormula::Evaluate(const int32_t* Values, TRandomGenerator& Random) const {
  FormulaResult result;
  if (PreparationError) {
    result.HasError = true;
    return result;
  }
  if (!Compiled) {
    TCalcParse parse;
    parse.PreparedText = Prepared;
    parse.EvaluateFormula(Values, Random);
    result.Value = parse.ResultValue;
    result.EvalFailed = parse.EvalFailed;
    result.HasError = parse.HasError;
    return result;
  }

  std::array<long double, LocalNumbers> localNumbers;
  std::array<RangeView, LocalRanges> localRanges;
  std::array<Interval, LocalIntervals> localIntervals;
  long double* numbers = localNumbers.data();
  RangeView* ranges = localRanges.data();
  Interval* work = localIntervals.data();
  if (NumberDepth > LocalNumbers || RangeDepth > LocalRanges || WorkIntervals > LocalIntervals) {
    thread_local ThreadWorkSpace space;
    numbers = Reserved(space.Numbers, NumberDepth);
    ranges = Reserved(space.Ranges, RangeDepth);
    work = Reserved(space.Intervals, WorkIntervals);
  }

  // The left operand of a step is on top of its stack, the right one below:
  // the right operand was evaluated first.
  uint32_t n = 0;
  uint32_t r = 0;
  bool failed = false;
  for (const Step& step : Program) {
    switch (step.Code) {
    case PushNumber:
      numbers[n++] = Numbers[step.First];
      break;
    case PushParameter:
      numbers[n++] = static_cast<long double>(Values[step.First]);
      break;
    case PushRange:
      ranges[r++] = {Intervals.data() + step.First, step.Count};
      break;
    case Fail:
      failed = true;
      break;
    case CombineTwoNumbers:
      n -= 1;
      failed = !CombineNumbers(step.Operator, numbers[n], numbers[n - 1], numbers[n - 1]);
      break;
    case CombineAsNumbers: {
      const bool leftRange = step.RangeOperands & 1;
      const bool rightRange = step.RangeOperands & 2;
      const long double leftNumber = leftRange ? 0 : numbers[--n];
      const RangeView leftView = leftRange ? ranges[--r] : RangeView{};
      const long double rightNumber = rightRange ? 0 : numbers[--n];
      const RangeView rightView = rightRange ? ranges[--r] : RangeView{};
      const long double a = leftRange ? Draw(leftView, Random) : leftNumber;
      const long double b = rightRange ? Draw(rightView, Random) : rightNumber;
      failed = !CombineNumbers(step.Operator, a, b, numbers[n++]);
      break;
    }
    case MakeRange: {
      const bool leftRange = step.RangeOperands & 1;
      const bool rightRange = step.RangeOperands & 2;
      const long double leftNumber = leftRange ? 0 : numbers[--n];
      const RangeView leftView = leftRange ? ranges[--r] : RangeView{};
      const long double rightNumber = rightRange ? 0 : numbers[--n];
      const RangeView rightView = rightRange ? ranges[--r] : RangeView{};
      int64_t a = 0;
      int64_t b = 0;
      if (leftRange) {
        a = LowBound(leftView);
      } else if (!TryRoundToInt64(leftNumber, a)) {
        failed = true;
        break;
      }
      if (rightRange) {
        b = HighBound(rightView);
      } else if (!TryRoundToInt64(rightNumber, b)) {
        failed = true;
        break;
      }
      work[0] = {std::min(a, b), std::max(a, b)};
      ranges[r++] = {work, 1};
      work += 1;
      break;
    }
    case Membership: {
      const bool leftRange = step.RangeOperands & 1;
      const bool rightRange = step.RangeOperands & 2;
      const long double leftNumber = leftRange ? 0 : numbers[--n];
      const RangeView leftView = leftRange ? ranges[--r] : RangeView{};
      const long double rightNumber = rightRange ? 0 : numbers[--n];
      const RangeView rightView = rightRange ? ranges[--r] : RangeView{};
      bool inside = false;
      if (!leftRange && !rightRange) {
        inside = leftNumber == rightNumber;
      } else if (leftRange && !rightRange) {
        inside = Contains(leftView, rightNumber, failed);
      } else if (!leftRange) {
        inside = Contains(rightView, leftNumber, failed);
      } else {
        inside = Contains(rightView, Draw(leftView, Random), failed);
      }
      numbers[n++] = inside ? 1 : 0;
      break;
    }
    case Logical: {
      n -= 1;
      const bool a = numbers[n] != 0;
      const bool b = numbers[n - 1] != 0;
      numbers[n - 1] = (step.Operator == '&' ? (a && b) : (a || b)) ? 1 : 0;
      break;
    }
    case Union: {
      const bool leftRange = step.RangeOperands & 1;
      const bool rightRange = step.RangeOperands & 2;
      const long double leftNumber = leftRange ? 0 : numbers[--n];
      const RangeView leftView = leftRange ? ranges[--r] : RangeView{};
      const long double rightNumber = rightRange ? 0 : numbers[--n];
      const RangeView rightView = rightRange ? ranges[--r] : RangeView{};
      Interval* start = work;
      // The range's intervals come first, then the other range's or the
      // number's point (nothing for a number that does not truncate).
      const RangeView& first = leftRange ? leftView : rightView;
      work = std::copy(first.Data, first.Data + first.Count, work);
      if (leftRange && rightRange) {
        work = std::copy(rightView.Data, rightView.Data + rightView.Count, work);
      } else {
        int64_t point = 0;
        if (TryTruncToInt64(leftRange ? rightNumber : leftNumber, point)) {
          *work++ = {point, point};
        }
      }
      ranges[r++] = {start, static_cast<uint32_t>(work - start)};
      break;
    }
    }
    if (failed) {
      break;
    }
  }

  if (failed) {
    result.EvalFailed = result.HasError = true;
    return result;
  }
  result.Value = FormulaResultValue(ResultIsRange ? Draw(ranges[0], Random) : numbers[0]);
  return result;
}
