#include "formula/CompiledFormula.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>

#include "formula/Formula.h"
#include "formula/FormulaArithmetic.h"
#include "formula/FormulaValue.h"
#include "formula/IntervalDraw.h"
#include "formula/MathError.h"
#include "formula/OutcomeDraws.h"

namespace {
// Longer or deeper formulas keep the text-rewriting evaluator, which is
// built for any size; no quest formula comes near these bounds, and they
// keep compiling (which recurses) and one evaluation's work space small.
constexpr size_t MaxCompiledLength = 2048;
constexpr int MaxCompileDepth = 200;
constexpr uint64_t MaxWorkIntervals = 1 << 16;

// Whole numbers whose bound is known to stay below this are computed in
// 64-bit integers: every such value and every sum, difference, product,
// quotient and remainder of two of them is exact in 80-bit floating point as
// well, so both ways give the same number.
constexpr uint64_t MaxWholeBound = uint64_t(1) << 62;

// The kind of an operand, known when compiling: a whole number, any number
// (80-bit), or a range.
enum Kind : uint8_t { WholeKind, RealKind, RangeKind };

enum StepCode : uint8_t {
  PushWhole,     // Wholes[First]
  PushReal,      // Reals[First]
  PushParameter, // Values[First], a whole number
  PushRange,     // Intervals[First .. First + Count)
  Fail,          // a piece that is no literal and has no operator, or a literal that cannot be read
  // Two whole numbers to one, exactly as the 80-bit operators give it.
  WholeArithmetic, // "+", "-", "*"
  WholeDivision,   // "f"
  WholeRemainder,  // "g"
  WholeComparison, // the six comparisons and "#"
  WholeLogical,    // "&", "|"
  // Any operands, each turned into what the operator needs.
  Numeric,    // arithmetic and comparisons: ranges drawn, left first
  MakeRange,  // "$"
  Membership, // "#"
  Logical,    // "&" and "|" on two numbers
  Union,      // "&" and "|" with a range operand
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

// Of the numeric operators, the six whose result is 1 or 0.
bool IsComparison(char op) {
  return IsNumericOperator(op) && op != '+' && op != '-' && op != '*' && op != '/' && op != 'f' &&
         op != 'g';
}

constexpr int64_t ResultLimit = 2000000000;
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
    formula.ResultKind = compiled.ResultKind;
    formula.Program = std::move(compiled.Program);
    formula.Wholes = std::move(compiled.Wholes);
    formula.Reals = std::move(compiled.Reals);
    formula.Intervals = std::move(compiled.Intervals);
    formula.Depth = compiled.Depth;
    formula.WorkIntervals = compiled.WorkIntervals;
  }

private:
  FormulaCompiler(const std::string& text, CompiledFormula& formula)
      : Text(text), Built(formula), AtomAt(text.size(), -1) {}

  bool Compile() {
    if (!FindAtoms()) {
      return false;
    }
    if (!CompilePiece(0, static_cast<int32_t>(Text.size()) - 1, 0)) {
      return false;
    }
    if (!Ended) {
      Built.ResultKind = Types.back().Of;
    }
    return true;
  }

  struct Atom {
    int32_t Last;
    uint32_t Parameter; // 0-based
  };
  static constexpr uint64_t Unknown = ~uint64_t(0);
  struct StaticType {
    Kind Of;
    uint64_t Bound;               // a whole number's magnitude at most, a range's intervals at most
    uint64_t Magnitude = Unknown; // a range's values' magnitude at most
  };

  // The magnitude a number taken from the operand has at most.
  static uint64_t ValueBound(const StaticType& type) {
    return type.Of == WholeKind ? type.Bound : type.Of == RangeKind ? type.Magnitude : Unknown;
  }

  // A whole number, or a range whose every draw is a whole number that
  // small: an arithmetic operator or comparison can take it as a whole.
  static bool IsWholeLike(const StaticType& type) { return ValueBound(type) < MaxWholeBound; }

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
                             number >= 1 && number <= Formula::ParameterCount;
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
        Push({WholeKind, uint64_t(1) << 31});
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
      PushConstant(static_cast<Real>(number));
      return true;
    }
    FormulaValue value;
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
    const auto offset = static_cast<uint32_t>(Built.Intervals.size());
    for (int32_t i = 0; i < value.RangeValue.Count; ++i) {
      Built.Intervals.push_back({value.RangeValue.LowBounds[i], value.RangeValue.HighBounds[i]});
    }
    uint64_t magnitude = 0;
    for (int32_t i = 0; i < value.RangeValue.Count; ++i) {
      for (const int64_t bound : {value.RangeValue.LowBounds[i], value.RangeValue.HighBounds[i]}) {
        magnitude = std::max(magnitude, bound < 0 ? 0 - static_cast<uint64_t>(bound)
                                                  : static_cast<uint64_t>(bound));
      }
    }
    Emit({PushRange, 0, 0, offset, static_cast<uint32_t>(value.RangeValue.Count)});
    Push({RangeKind, static_cast<uint64_t>(value.RangeValue.Count), magnitude});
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
      const int rank = Formula::OperatorRank(c);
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
    const auto kinds = static_cast<uint8_t>(left.Of | (right.Of << 2));
    const bool wholes = left.Of == WholeKind && right.Of == WholeKind;
    const bool numeric = IsNumericOperator(op) && op != '/';
    if (wholes || (numeric && IsWholeLike(left) && IsWholeLike(right))) {
      const uint64_t a = ValueBound(left);
      const uint64_t b = ValueBound(right);
      const uint64_t limit = ResultLimit;
      switch (op) {
      case '+':
      case '-':
        if (a + b < MaxWholeBound) {
          Emit({WholeArithmetic, op, kinds, 0, 0});
          Push({WholeKind, a + b});
          return true;
        }
        break;
      case '*':
        if (a < MaxWholeBound && b < MaxWholeBound && (a == 0 || b < MaxWholeBound / a)) {
          Emit({WholeArithmetic, op, kinds, 0, 0});
          Push({WholeKind, a * b});
          return true;
        }
        break;
      case 'f':
        Emit({WholeDivision, op, kinds, 0, 0});
        Push({WholeKind, std::max(a, limit)});
        return true;
      case 'g':
        Emit({WholeRemainder, op, kinds, 0, 0});
        Push({WholeKind, std::max(std::min(a, b), limit)});
        return true;
      case '/':
        break;
      case '&':
      case '|':
        Emit({WholeLogical, op, kinds, 0, 0});
        Push({WholeKind, 1});
        return true;
      case '$':
        break;
      default: // the comparisons and "#"
        Emit({WholeComparison, op, kinds, 0, 0});
        Push({WholeKind, 1});
        return true;
      }
    }
    const bool leftRange = left.Of == RangeKind;
    const bool rightRange = right.Of == RangeKind;
    if (IsNumericOperator(op)) {
      Emit({Numeric, op, kinds, 0, 0});
      Push(IsComparison(op) ? StaticType{WholeKind, 1} : StaticType{RealKind, 0});
      return true;
    }
    if (op == '#') {
      Emit({Membership, op, kinds, 0, 0});
      Push({WholeKind, 1});
      return true;
    }
    if (op == '$') {
      Emit({MakeRange, op, kinds, 0, 0});
      Push({RangeKind, 1, std::max(ValueBound(left), ValueBound(right))});
      return AddWork(1);
    }
    if (!leftRange && !rightRange) {
      Emit({Logical, op, kinds, 0, 0});
      Push({WholeKind, 1});
      return true;
    }
    const uint64_t size = (leftRange ? left.Bound : 1) + (rightRange ? right.Bound : 1);
    Emit({Union, op, kinds, 0, 0});
    Push({RangeKind, size, std::max(ValueBound(left), ValueBound(right))});
    return AddWork(size);
  }

  // A whole number within the bound is kept as one.
  void PushConstant(Real x) {
    int64_t whole = 0;
    if (Abs(x) < static_cast<Real>(MaxWholeBound) && TryTruncToInt64(x, whole) &&
        static_cast<Real>(whole) == x) {
      Emit({PushWhole, 0, 0, static_cast<uint32_t>(Built.Wholes.size()), 0});
      Built.Wholes.push_back(whole);
      Push({WholeKind, static_cast<uint64_t>(whole < 0 ? -whole : whole)});
      return;
    }
    Emit({PushReal, 0, 0, static_cast<uint32_t>(Built.Reals.size()), 0});
    Built.Reals.push_back(x);
    Push({RealKind, 0});
  }

  void Emit(const Step& step) { Built.Program.push_back(step); }

  void Push(StaticType type) {
    Types.push_back(type);
    const uint32_t held = ++Held[type.Of];
    uint32_t& deepest = Built.Depth[type.Of];
    deepest = std::max(deepest, held);
  }

  StaticType Pop() {
    const StaticType type = Types.back();
    Types.pop_back();
    --Held[type.Of];
    return type;
  }

  // False when one evaluation would need too much work space.
  bool AddWork(uint64_t intervals) {
    Work += intervals;
    Built.WorkIntervals = static_cast<uint32_t>(std::min(Work, MaxWorkIntervals));
    return Work <= MaxWorkIntervals;
  }

  const std::string& Text;
  CompiledFormula& Built;
  std::vector<Atom> Atoms;
  std::vector<int32_t> AtomAt; // the atom covering each position, or -1
  std::vector<StaticType> Types;
  std::array<uint32_t, 3> Held{}; // operands of each kind on the stack
  uint64_t Work = 0;
  bool Ended = false; // a Fail step was written: nothing after it is reached
};

namespace {
struct RangeView {
  const Interval* Data;
  uint32_t Count;
};

int64_t DrawWhole(const RangeView& range, RandomGenerator& random) {
  return DrawWholeFromIntervals(
      static_cast<int32_t>(range.Count), [&range](int32_t i) { return range.Data[i].Low; },
      [&range](int32_t i) { return range.Data[i].High; }, random);
}

Real Draw(const RangeView& range, RandomGenerator& random) {
  return static_cast<Real>(DrawWhole(range, random));
}

// As Contains of a range; sets Failed when X cannot be rounded.
bool Contains(const RangeView& range, Real x, bool& failed) {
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

int64_t DivisionByZero(int64_t left) {
  return left >= 0 ? ResultLimit : -ResultLimit;
}

// A whole-number step on its two operands, left first.
[[gnu::always_inline]] inline int64_t ApplyWhole(uint8_t code, char op, int64_t a, int64_t b) {
  switch (code) {
  case WholeArithmetic:
    return op == '+' ? a + b : op == '-' ? a - b : a * b;
  case WholeDivision:
    return b == 0 ? DivisionByZero(a) : a / b;
  case WholeRemainder:
    return b == 0 ? DivisionByZero(a) : a % b;
  case WholeLogical: {
    const bool x = a != 0;
    const bool y = b != 0;
    return (op == '&' ? (x && y) : (x || y)) ? 1 : 0;
  }
  default:
    break;
  }
  switch (op) {
  case '<':
    return a < b;
  case '>':
    return a > b;
  case 'b':
    return a <= b;
  case 'c':
    return a >= b;
  case 'e':
    return a != b;
  default: // "=" and "#"
    return a == b;
  }
}

// Work space of one evaluation: on the stack for the usual small formula,
// otherwise kept per thread and grown once to the largest formula seen.
constexpr uint32_t LocalOperands = 16;
constexpr uint32_t LocalIntervals = 32;

struct LargeWorkSpace {
  std::vector<int64_t> Wholes;
  std::vector<Real> Reals;
  std::vector<RangeView> Ranges;
  std::vector<Interval> Intervals;
};

// Room for formulas too large for the stack arrays, shared by every thread:
// an evaluation borrows a work space and gives it back, so the steady state
// allocates nothing and no per-thread object must be destroyed at thread exit.
class LargeWorkSpaces {
public:
  std::unique_ptr<LargeWorkSpace> Take() {
    std::lock_guard<std::mutex> lock(Mutex);
    if (Free.empty()) {
      return std::make_unique<LargeWorkSpace>();
    }
    std::unique_ptr<LargeWorkSpace> space = std::move(Free.back());
    Free.pop_back();
    return space;
  }
  void Give(std::unique_ptr<LargeWorkSpace> space) {
    std::lock_guard<std::mutex> lock(Mutex);
    Free.push_back(std::move(space));
  }

private:
  std::mutex Mutex;
  std::vector<std::unique_ptr<LargeWorkSpace>> Free;
};

LargeWorkSpaces& SharedWorkSpaces() {
  static LargeWorkSpaces spaces;
  return spaces;
}

// One work space borrowed for the length of one evaluation.
class BorrowedWorkSpace {
public:
  BorrowedWorkSpace() : Space(SharedWorkSpaces().Take()) {}
  ~BorrowedWorkSpace() { SharedWorkSpaces().Give(std::move(Space)); }
  BorrowedWorkSpace(const BorrowedWorkSpace&) = delete;
  BorrowedWorkSpace& operator=(const BorrowedWorkSpace&) = delete;
  LargeWorkSpace& operator*() { return *Space; }

private:
  std::unique_ptr<LargeWorkSpace> Space;
};

template <class T> T* Reserved(std::vector<T>& space, uint32_t size) {
  if (space.size() < size) {
    space.resize(size);
  }
  return space.data();
}

// The operands of one step, taken from their stacks.
struct Operand {
  Kind Of;
  int64_t Whole;
  Real Fraction;
  RangeView RangeValue;

  bool IsNumber() const { return Of != RangeKind; }
  // Only for a number.
  Real Number() const { return Of == WholeKind ? static_cast<Real>(Whole) : Fraction; }
  // A range is drawn from.
  Real AsNumber(RandomGenerator& random) const {
    return Of == RangeKind ? Draw(RangeValue, random) : Number();
  }
  // Only for a whole number or a range.
  int64_t AsWhole(RandomGenerator& random) const {
    return Of == RangeKind ? DrawWhole(RangeValue, random) : Whole;
  }
};

class Stacks {
public:
  int64_t* Wholes;
  Real* Reals;
  RangeView* Ranges;
  uint32_t WholeCount = 0;
  uint32_t RealCount = 0;
  uint32_t RangeCount = 0;

  Operand Pop(Kind of) {
    Operand operand{of, 0, 0, {nullptr, 0}};
    switch (of) {
    case WholeKind:
      operand.Whole = Wholes[--WholeCount];
      break;
    case RealKind:
      operand.Fraction = Reals[--RealCount];
      break;
    default:
      operand.RangeValue = Ranges[--RangeCount];
    }
    return operand;
  }
};
} // namespace

CompiledFormula CompiledFormula::Prepare(const std::string& Text, int N) {
  Formula parse;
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
  formula.Prepared = Formula::EncodeFormula(Text);
  FormulaCompiler::Run(formula);
  return formula;
}

FormulaResult CompiledFormula::Evaluate(const int32_t* Values, RandomGenerator& Random) const {
  if (DrawHook* brancher = Random.Brancher(); brancher != nullptr && brancher->Idle == 0)
      [[unlikely]] {
    return EvaluateByOutcome(*this, Values, Random, *brancher);
  }
  FormulaResult result;
  if (PreparationError) {
    result.HasError = true;
    return result;
  }
  if (!Compiled) {
    Formula parse;
    parse.PreparedText = Prepared;
    parse.EvaluateFormula(Values, Random);
    result.Value = parse.ResultValue;
    result.EvalFailed = parse.EvalFailed;
    result.HasError = parse.HasError;
    return result;
  }

  std::array<int64_t, LocalOperands> localWholes;
  std::array<Real, LocalOperands> localReals;
  std::array<RangeView, LocalOperands> localRanges;
  std::array<Interval, LocalIntervals> localIntervals;
  Stacks stacks{localWholes.data(), localReals.data(), localRanges.data()};
  Interval* work = localIntervals.data();
  std::optional<BorrowedWorkSpace> borrowed;
  if (Depth[WholeKind] > LocalOperands || Depth[RealKind] > LocalOperands ||
      Depth[RangeKind] > LocalOperands || WorkIntervals > LocalIntervals) {
    LargeWorkSpace& space = *borrowed.emplace();
    stacks.Wholes = Reserved(space.Wholes, Depth[WholeKind]);
    stacks.Reals = Reserved(space.Reals, Depth[RealKind]);
    stacks.Ranges = Reserved(space.Ranges, Depth[RangeKind]);
    work = Reserved(space.Intervals, WorkIntervals);
  }
  int64_t* wholes = stacks.Wholes;
  uint32_t& w = stacks.WholeCount;

  // The left operand of a step is taken first: it was evaluated last and
  // lies on top of its stack.
  bool failed = false;
  for (const Step& step : Program) {
    switch (step.Code) {
    case PushWhole:
      wholes[w++] = Wholes[step.First];
      continue;
    case PushReal:
      stacks.Reals[stacks.RealCount++] = Reals[step.First];
      continue;
    case PushParameter:
      wholes[w++] = Values[step.First];
      continue;
    case PushRange:
      stacks.Ranges[stacks.RangeCount++] = {Intervals.data() + step.First, step.Count};
      continue;
    case Fail:
      failed = true;
      break;
    case WholeArithmetic:
      if (step.Kinds == 0) {
        w -= 1;
        wholes[w - 1] = ApplyWhole(WholeArithmetic, step.Operator, wholes[w], wholes[w - 1]);
        continue;
      }
      break;
    case WholeDivision:
      if (step.Kinds == 0) {
        w -= 1;
        wholes[w - 1] = ApplyWhole(WholeDivision, step.Operator, wholes[w], wholes[w - 1]);
        continue;
      }
      break;
    case WholeRemainder:
      if (step.Kinds == 0) {
        w -= 1;
        wholes[w - 1] = ApplyWhole(WholeRemainder, step.Operator, wholes[w], wholes[w - 1]);
        continue;
      }
      break;
    case WholeComparison:
      if (step.Kinds == 0) {
        w -= 1;
        wholes[w - 1] = ApplyWhole(WholeComparison, step.Operator, wholes[w], wholes[w - 1]);
        continue;
      }
      break;
    case WholeLogical:
      if (step.Kinds == 0) {
        w -= 1;
        wholes[w - 1] = ApplyWhole(WholeLogical, step.Operator, wholes[w], wholes[w - 1]);
        continue;
      }
      break;
    case Numeric:
      if ((step.Kinds & 3) != RangeKind && (step.Kinds >> 2) != RangeKind) {
        // No draws: the numbers come straight off their stacks, left first.
        const Real a = (step.Kinds & 3) == WholeKind ? static_cast<Real>(wholes[--w])
                                                     : stacks.Reals[--stacks.RealCount];
        const Real b = (step.Kinds >> 2) == WholeKind ? static_cast<Real>(wholes[--w])
                                                      : stacks.Reals[--stacks.RealCount];
        Real x = 0;
        failed = !CombineNumbers(step.Operator, a, b, x);
        if (IsComparison(step.Operator)) {
          wholes[w++] = x != 0 ? 1 : 0;
        } else {
          stacks.Reals[stacks.RealCount++] = x;
        }
        if (failed) {
          break;
        }
        continue;
      }
      break;
    default:
      break;
    }
    if (failed) {
      break;
    }

    const Operand left = stacks.Pop(static_cast<Kind>(step.Kinds & 3));
    const Operand right = stacks.Pop(static_cast<Kind>(step.Kinds >> 2));
    switch (step.Code) {
    case WholeArithmetic:
    case WholeDivision:
    case WholeRemainder:
    case WholeComparison:
    case WholeLogical: {
      const int64_t a = left.AsWhole(Random);
      const int64_t b = right.AsWhole(Random);
      wholes[w++] = ApplyWhole(step.Code, step.Operator, a, b);
      break;
    }
    case Numeric: {
      const Real a = left.AsNumber(Random);
      const Real b = right.AsNumber(Random);
      Real x = 0;
      failed = !CombineNumbers(step.Operator, a, b, x);
      if (IsComparison(step.Operator)) {
        wholes[w++] = x != 0 ? 1 : 0;
      } else {
        stacks.Reals[stacks.RealCount++] = x;
      }
      break;
    }
    case MakeRange: {
      int64_t a = 0;
      int64_t b = 0;
      if (left.IsNumber() ? !TryRoundToInt64(left.Number(), a)
                          : (a = LowBound(left.RangeValue), false)) {
        failed = true;
        break;
      }
      if (right.IsNumber() ? !TryRoundToInt64(right.Number(), b)
                           : (b = HighBound(right.RangeValue), false)) {
        failed = true;
        break;
      }
      work[0] = {std::min(a, b), std::max(a, b)};
      stacks.Ranges[stacks.RangeCount++] = {work, 1};
      work += 1;
      break;
    }
    case Membership: {
      bool inside = false;
      if (left.IsNumber() && right.IsNumber()) {
        inside = left.Number() == right.Number();
      } else if (!left.IsNumber() && right.IsNumber()) {
        inside = Contains(left.RangeValue, right.Number(), failed);
      } else if (left.IsNumber()) {
        inside = Contains(right.RangeValue, left.Number(), failed);
      } else {
        inside = Contains(right.RangeValue, Draw(left.RangeValue, Random), failed);
      }
      wholes[w++] = inside ? 1 : 0;
      break;
    }
    case Logical: {
      const bool a = left.Number() != 0;
      const bool b = right.Number() != 0;
      wholes[w++] = (step.Operator == '&' ? (a && b) : (a || b)) ? 1 : 0;
      break;
    }
    default: { // Union
      // The range's intervals come first, then the other range's or the
      // number's point (nothing for a number that does not truncate).
      Interval* start = work;
      const RangeView& first = left.IsNumber() ? right.RangeValue : left.RangeValue;
      work = std::copy(first.Data, first.Data + first.Count, work);
      if (!left.IsNumber() && !right.IsNumber()) {
        work =
            std::copy(right.RangeValue.Data, right.RangeValue.Data + right.RangeValue.Count, work);
      } else {
        int64_t point = 0;
        if (TryTruncToInt64(left.IsNumber() ? left.Number() : right.Number(), point)) {
          *work++ = {point, point};
        }
      }
      stacks.Ranges[stacks.RangeCount++] = {start, static_cast<uint32_t>(work - start)};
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
  switch (ResultKind) {
  case WholeKind:
    result.Value = static_cast<int32_t>(std::clamp(wholes[0], -ResultLimit, ResultLimit));
    break;
  case RealKind:
    result.Value = FormulaResultValue(stacks.Reals[0]);
    break;
  default:
    // A draw is a whole number already; only the bounds apply.
    result.Value = static_cast<int32_t>(
        std::clamp(DrawWhole(stacks.Ranges[0], Random), -ResultLimit, ResultLimit));
  }
  return result;
}
