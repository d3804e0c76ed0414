/*
 * Turns free-form formula text into a compact normalised text and flags what could not be kept.
 * EncodeFormula lowers the case, codes operators as single characters and adds outer brackets;
 * PrepareFormula then cuts out the square-bracket items, cleans them and the pieces between them
 * separately, rejoins everything, rewrites the numbers and checks the brackets. Stages build on
 * the form the earlier ones leave, so their order matters. Ordered rule tables drive most of the
 * rewriting, and DisplayForm applies a reverse table so that the result can be compared with the
 * source text.
 */
#include "formula/Formula.h"

#include <cmath>

#include "formula/FormulaValue.h"
#include "formula/Range.h"
#include "formula/RuleTable.h"
#include "support/CodePage.h"
#include "support/DecimalText.h"
#include "support/Strings.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void LowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
}

// Longer patterns must precede the single letters they contain: were "d" deleted first, "div"
// could no longer become "f". Likewise ".." has to become "h" before "." turns into a decimal
// comma.
const RuleTable EncodeRules = {
    {"div", "f"}, {"mod", "g"}, {"in", "#"}, {"to", "$"}, {"or", "|"}, {"and", "&"}, {"<>", "e"},
    {">=", "c"},  {"<=", "b"},  {"..", "h"}, {".", ","},  {" ", ""},   {"d", ""},    {"m", ""},
    {"o", ""},    {"t", ""},    {"i", ""},   {"a", ""},   {"n", ""},   {"d", ""},
};

// Makes implied multiplication explicit and completes decimals that lack their zero: "2(3)"
// becomes "2*(3)" and "(,5" becomes "(0,5".
RuleTable MakeTableA() {
  RuleTable table = {{")(", ")*("}, {"()", ""},    {".", ","},
                     {",,", ","},   {"(,", "(0,"}, {"),", ")*0,"}};
  for (char d = '0'; d <= '9'; ++d) {
    table.push_back({std::string(")") + d, std::string(")*") + d});
  }
  table.push_back({",(", ",*("});
  for (char d = '0'; d <= '9'; ++d) {
    table.push_back({std::string(1, d) + "(", std::string(1, d) + "*("});
  }
  return table;
}

RuleTable MakeTableB() {
  RuleTable table;
  // "-" is missing from this list but present in the next one: "(-5" keeps its sign, while a "-"
  // before ")" has no right operand and is dropped.
  for (const char* op :
       {"+", "*", "/", "&", "|", "#", "$", "c", "b", "e", "f", "g", "<", ">", "="}) {
    table.push_back({std::string("(") + op, "("});
  }
  for (const char* op :
       {"-", "+", "*", "/", "&", "|", "$", "#", "c", "b", "e", "f", "g", ">", "<", "="}) {
    table.push_back({std::string(op) + ")", ")"});
  }
  table.push_back({"()", ""});
  table.push_back({")(", ")*("});
  return table;
}

// Applied after the pieces are rejoined, because the piece-by-piece cleaning cannot see what
// touches a square bracket: "2[p1]3" becomes "2*[p1]*3" only here.
RuleTable MakeTableC() {
  RuleTable table = {{"-,", "-0,"}, {")[", ")*["}, {"](", "]*("},
                     {")(", ")*("}, {"][", "]*["}, {"],", "]*0,"}};
  for (char d = '0'; d <= '9'; ++d) {
    table.push_back({std::string("]") + d, std::string("]*") + d});
  }
  table.push_back({",[", ",*["});
  for (char d = '0'; d <= '9'; ++d) {
    table.push_back({std::string(1, d) + "[", std::string(1, d) + "*["});
  }
  return table;
}

const RuleTable TableA = MakeTableA();
const RuleTable TableB = MakeTableB();
const RuleTable TableC = MakeTableC();
const RuleTable TableR = {{"--", ""},  {";;", ";"}, {"h;", ";"}, {";h", ";"},
                          {"-;", ";"}, {"-h", "h"}, {"hh", "h"}};
// No replacement contains any of the patterns, so words already written out are not rewritten by
// another rule.
const RuleTable TableD = {{"$", " to "},  {"#", " in "}, {"|", " or "}, {"&", " and "},
                          {"e", "<>"},    {"c", ">="},   {"b", "<="},   {"f", " div "},
                          {"g", " mod "}, {"h", ".."},   {"(0-", "(-"}};

bool IsOperator(char c) {
  return Formula::OperatorRank(c) > 0;
}

// Whether any two operators stand side by side, the only case in which the
// collapse changes anything (a run of one operator is left as it is).
bool HasOperatorPair(const std::string& text, const PatternIndex& index) {
  // Must list every character OperatorRank ranks; one left out would hide its pairs from the
  // indexed search below, and such runs would stay uncollapsed.
  static const std::string operators = "/fg*-+$#<=>bce&|";
  if (!index.IsIndexed()) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (IsOperator(text[i]) && IsOperator(text[i + 1])) {
        return true;
      }
    }
    return false;
  }
  for (const char a : operators) {
    for (const char b : operators) {
      if (index.HasPair(static_cast<unsigned char>(a), static_cast<unsigned char>(b))) {
        return true;
      }
    }
  }
  return false;
}

// Replaces every maximal run of operators by the one operator it stands for.
std::string CollapseOperatorRuns(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (!IsOperator(text[i])) {
      result += text[i++];
      continue;
    }
    // Signs are counted rather than kept: an odd number of minuses gives "-", otherwise any sign
    // gives "+", so "-+-" ends as "+". The run holds at least one operator, so rest is not empty
    // when its first character is read.
    size_t minus = 0, plus = 0;
    std::string rest;
    for (; i < text.size() && IsOperator(text[i]); ++i) {
      if (text[i] == '-') {
        ++minus;
      } else if (text[i] == '+') {
        ++plus;
      } else {
        rest += text[i];
      }
    }
    if (minus % 2 == 1) {
      rest += '-';
    } else if (minus + plus > 0) {
      rest += '+';
    }
    char best = rest[0];
    for (const char c : rest) {
      // The loosest operator of the run wins; on equal rank the first one stays, so "=>" becomes
      // "=".
      if (Formula::OperatorRank(c) > Formula::OperatorRank(best)) {
        best = c;
      }
    }
    result += best;
  }
  return result;
}

// Drops every character outside the coded alphabet, then repeats both tables and the collapse
// until a whole round changes nothing. One step can create work for another: "5(+)2" becomes
// "5*(+)*2", then "5**2" once the empty brackets go, and only the next round's collapse gives
// "5*2".
std::string NormalizeExpressionPiece(const std::string& piece) {
  static const std::string kept = "#$&()*+,-/<=>bcefg|";
  std::string text;
  for (const char c : piece) {
    if (IsDigit(c) || kept.find(c) != std::string::npos) {
      text += c;
    }
  }
  PatternIndex index(text);
  while (true) {
    bool changed = ApplyRulePass(text, TableA, index);
    if (HasOperatorPair(text, index)) {
      std::string collapsed = CollapseOperatorRuns(text);
      if (collapsed != text) {
        text = std::move(collapsed);
        // The collapse replaced the text without going through the index, which would otherwise
        // still describe the old text.
        index.Rebuild(text);
        changed = true;
      }
    }
    // The pass stands left of "||" so that it runs even when changed is already true.
    changed = ApplyRulePass(text, TableB, index) || changed;
    if (!changed) {
      return text;
    }
  }
}

// The formatting of a normalised number: at most 15 significant digits,
// plain decimal, comma as the separator.
std::string FormatNumber(Real value) {
  std::string text = FormatGeneral(value, 15);
  for (char& c : text) {
    if (c == '.') {
      c = ',';
    }
  }
  return text;
}
} // namespace

namespace {
// Each search finds the leftmost match at or after the scan position, which
// is where a character-by-character scan would match next.
template <class TextType>
TextType ReplaceEvery(const TextType& Text, const TextType& Pattern, const TextType& Replacement) {
  // An empty pattern would match at the same position forever, so it returns the text unchanged.
  if (Text.empty() || Pattern.empty() || Text.size() < Pattern.size()) {
    return Text;
  }
  size_t found = Text.find(Pattern);
  if (found == TextType::npos) {
    return Text;
  }
  TextType result;
  result.reserve(Text.size());
  size_t start = 0;
  while (found != TextType::npos) {
    result.append(Text, start, found - start);
    result += Replacement;
    // The search resumes after the match in the source, so inserted text is not searched again:
    // "aaa" with "aa" replaced by "a" gives "aa".
    start = found + Pattern.size();
    found = Text.find(Pattern, start);
  }
  result.append(Text, start, TextType::npos);
  return result;
}
} // namespace

std::string ReplaceAll(const std::string& Text, const std::string& Pattern,
                       const std::string& Replacement) {
  return ReplaceEvery(Text, Pattern, Replacement);
}

std::u16string ReplaceAll(const std::u16string& Text, const std::u16string& Pattern,
                          const std::u16string& Replacement) {
  return ReplaceEvery(Text, Pattern, Replacement);
}

Formula::Formula() {
  Reset();
}

void Formula::Reset() {
  SourceText.clear();
  PreparedText.clear();
  ResultValue = 0;
  IsTrivial = false;
  TextAltered = false;
  UnbalancedBrackets = false;
  BadNumber = false;
  BadParameter = false;
  BadRange = false;
  EvalFailed = false;
  HasError = false;
}

// A higher rank binds more loosely; -1 marks a character that is no operator. The letters are the
// codes EncodeRules assigns, such as "f" for "div" and "b" for "<=".
int Formula::OperatorRank(char C) {
  switch (C) {
  case '/':
  case 'f':
  case 'g':
    return 1;
  case '*':
    return 2;
  case '-':
    return 3;
  case '+':
    return 4;
  case '$':
    return 5;
  case '#':
    return 6;
  case '<':
  case '=':
  case '>':
  case 'b':
  case 'c':
  case 'e':
    return 7;
  case '&':
    return 8;
  case '|':
    return 9;
  default:
    return -1;
  }
}

// First and Last are 1-based and inclusive; an empty span counts as balanced and positions outside
// the text are skipped. A ")" before its "(" fails at once, so ")(" is unbalanced despite equal
// counts.
bool Formula::IsBalanced(const std::string& Text, int First, int Last) {
  if (Last < First) {
    return true;
  }
  long depth = 0;
  for (int i = First; i <= Last; ++i) {
    if (i < 1 || i > static_cast<int>(Text.size())) {
      continue;
    }
    const char c = Text[i - 1];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) {
        return false;
      }
    }
  }
  return depth == 0;
}

std::string Formula::EncodeFormula(const std::string& Text) {
  std::string text = Text;
  LowerAscii(text);
  ApplyRuleTable(text, EncodeRules);
  // The outer brackets let the bracket rules reach both ends of the text: "+5" becomes "(+5)" and
  // later "(5)".
  return "(" + text + ")";
}

std::string Formula::DisplayForm(const std::string& Coded) {
  std::string text = Coded;
  LowerAscii(text);
  ApplyRuleTable(text, TableD);
  // The inner check keeps "(1)+(2)" whole, since its first and last brackets are not a pair.
  if (text.size() > 1 && text.front() == '(' && text.back() == ')' &&
      IsBalanced(text, 2, static_cast<int>(text.size()) - 1)) {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

namespace {
struct PrepareFlags {
  bool BadParameter = false;
  bool BadRange = false;
};

std::string NormalizeBracketItem(const std::string& item, PrepareFlags& flags) {
  if (item.find('p') != std::string::npos) {
    std::string digits;
    for (const char c : item) {
      if (IsDigit(c)) {
        digits += c;
        if (digits.size() == 3) {
          break;
        }
      }
    }
    // The leading "0" makes an item without digits read as 0, which is rejected, instead of making
    // stoi throw. At most three digits are taken, and "[p007]" becomes "[p7]".
    const int n = std::stoi("0" + digits);
    if (n >= 1 && n <= Formula::ParameterCount) {
      return "[p" + std::to_string(n) + "]";
    }
    flags.BadParameter = true;
    return "[err]";
  }
  // The added semicolons let TableR treat both ends like inner separators: "[1h;3]" becomes
  // ";1h;3;", then ";1;3;", and the outer two turn back into brackets. A lone ";" means nothing
  // usable was left.
  std::string text = ";";
  for (const char c : item) {
    if (IsDigit(c) || c == '-' || c == ';' || c == 'h') {
      text += c;
    }
  }
  text += ';';
  ApplyRuleTable(text, TableR);
  if (text == ";") {
    flags.BadRange = true;
    return "[err]";
  }
  text.front() = '[';
  text.back() = ']';
  Range range;
  range.ParseText(text);
  return range.ToText();
}

// Flags are only ever set here, so one bad item marks the whole formula while the rest is still
// processed. A stray "]" outside an item lands in the buffer and is filtered out by
// NormalizeExpressionPiece.
std::string SplitAtSquareBrackets(const std::string& text, PrepareFlags& flags) {
  std::string result, buffer;
  bool inside = false;
  for (const char c : text) {
    if (!inside) {
      if (c == '[') {
        result += NormalizeExpressionPiece(buffer);
        buffer = "[";
        inside = true;
      } else {
        buffer += c;
      }
    } else if (c == ']') {
      buffer += ']';
      result += NormalizeBracketItem(buffer, flags);
      buffer.clear();
      inside = false;
    } else {
      buffer += c;
    }
  }
  // An item still open at the end is dropped.
  if (!inside) {
    result += NormalizeExpressionPiece(buffer);
  }
  return result;
}

// 0.0001 as the 80-bit format holds it: the smallest nonzero number a
// normalised formula keeps.
Real SmallestNumber() {
  return RealFromBits(0x3FF1, 0xD1B71758E219652C);
}

// False when a token cannot be read; the caller then drops the whole text.
bool NormalizeNumbers(const std::string& text, std::string& result) {
  result.clear();
  std::string token;
  // Square-bracket items are not skipped, so parameter numbers and range bounds pass through the
  // same limits and formatting as ordinary numbers.
  for (const char c : text) {
    if (IsDigit(c) || c == ',') {
      token += c;
      continue;
    }
    if (!token.empty()) {
      Real value = 0;
      try {
        value = ReadCommaNumber(token);
      } catch (const EConvertError&) {
        return false;
      }
      // The digits tell a written zero from a tiny number: "0,0" stays 0, while "0,00001" is
      // raised to 0,0001.
      const bool nonZero = token.find_first_of("123456789") != std::string::npos;
      if (value > 999999999.0) {
        value = 999999999.0;
      } else if (nonZero && value < SmallestNumber()) {
        value = SmallestNumber();
      }
      result += FormatNumber(value);
      token.clear();
    }
    result += c;
  }
  // A token at the very end is not written back.
  return true;
}
} // namespace

size_t FormulaLength(std::string_view Text) {
  // Blanks and line breaks (code 32 or below) as TrimText takes them off.
  size_t first = 0;
  size_t last = Text.size();
  // Without the unsigned cast, bytes above 127 could be negative and be taken for blanks.
  while (first < last && static_cast<unsigned char>(Text[first]) <= 32) {
    ++first;
  }
  while (last > first && static_cast<unsigned char>(Text[last - 1]) <= 32) {
    --last;
  }
  return last - first;
}

size_t FormulaLength(std::u16string_view Text) {
  return AnsiLength(TrimmedView(Text));
}

void Formula::PrepareFormula(const std::string& Text, int N) {
  Reset();
  SourceText = Text;
  // Some texts make the repeat-until-unchanged passes below quadratic, so
  // the blanks around a formula are bounded too.
  if (FormulaLength(Text) > MaxFormulaLength || Text.size() > 2 * MaxFormulaLength) {
    // PreparedText stays empty here, and no specific flag tells the cause.
    HasError = true;
    return;
  }
  std::string text = EncodeFormula(Text);

  PrepareFlags flags;
  text = SplitAtSquareBrackets(text, flags);
  if (flags.BadParameter) {
    BadParameter = HasError = true;
  }
  if (flags.BadRange) {
    BadRange = HasError = true;
  }

  ApplyRuleTable(text, TableC);

  std::string numbers;
  if (NormalizeNumbers(text, numbers)) {
    text = std::move(numbers);
  } else {
    BadNumber = HasError = true;
    // The emptied text counts as balanced and ends as trivial below, so IsTrivial can be set
    // together with HasError.
    text.clear();
  }

  const int length = static_cast<int>(text.size());
  UnbalancedBrackets = !IsBalanced(text, 1, length);
  if (UnbalancedBrackets) {
    HasError = true;
  }

  std::string shown = text;
  if (!HasError && length >= 2 && text.front() == '(' && text.back() == ')' &&
      IsBalanced(text, 2, length - 1)) {
    shown = text.substr(1, text.size() - 2);
  }
  // The comparison is exact, so blanks count as well: "1 + 2" comes back as "1+2" and sets the
  // flag. It runs before the trivial text is substituted, so an empty source does not count as
  // altered.
  if (DisplayForm(shown) != SourceText) {
    TextAltered = true;
  }

  const std::string trivial = "[p" + std::to_string(N) + "]";
  // Empty source is encoded as "()", which TableA removes, so it ends here as a plain reference to
  // parameter N.
  if (text.empty() || text == trivial) {
    IsTrivial = true;
    text = trivial;
  }
  PreparedText = text;
}
