#pragma once
// Rule tables of the formula rewriting: each pass applies every rule once,
// in order, each to the result of the one before; passes repeat until a
// whole pass leaves the text unchanged.
#include <string>
#include <vector>

struct TRewriteRule {
  std::string Pattern;
  std::string Replacement;
};

using TRuleTable = std::vector<TRewriteRule>;

// Tells cheaply whether a short pattern can occur in a text, so that a pass
// over a long text costs one scan per rule that actually applies. Without it
// formulas whose passes shrink them one level at a time (thousands of nested
// empty parentheses) would take one full scan per rule and pass.
class TPatternIndex {
public:
  explicit TPatternIndex(const std::string& text) { Rebuild(text); }
  void Rebuild(const std::string& text);
  bool MayOccur(const std::string& text, const std::string& pattern) const;
  bool HasPair(unsigned char first, unsigned char second) const;

private:
  bool Indexed = false;
  std::vector<bool> Chars;
  std::vector<bool> Pairs;
};

// One pass of Table over Text; true when the text changed.
bool ApplyRulePass(std::string& Text, const TRuleTable& Table, TPatternIndex& Index);
// Passes of Table until one leaves Text unchanged.
void ApplyRuleTable(std::string& Text, const TRuleTable& Table);
