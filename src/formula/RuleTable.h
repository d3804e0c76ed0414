#pragma once
// Rule tables of the formula rewriting: each pass applies every rule once,
// in order, each to the result of the one before; passes repeat until a
// whole pass leaves the text unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RewriteRule {
  std::string Pattern;
  std::string Replacement;
};

using RuleTable = std::vector<RewriteRule>;

// Counts the characters and adjacent pairs of a long text and keeps the
// counts current as rules rewrite it, so that a rule whose pattern (one or
// two characters, as every pattern of the passes) cannot occur costs
// nothing. Without it formulas whose passes shrink them one level at a
// time (thousands of nested empty parentheses) would cost a full scan per
// rule and pass.
class PatternIndex {
public:
  explicit PatternIndex(const std::string& text) { Rebuild(text); }
  void Rebuild(const std::string& text);
  bool MayOccur(const std::string& text, const std::string& pattern) const;
  // Whether the counts are kept (else HasPair must not be asked).
  bool IsIndexed() const { return Indexed; }
  bool HasPair(unsigned char first, unsigned char second) const;
  // Rewrites every occurrence of the rule's pattern (ReplaceAll) and updates
  // the counts; false when the pattern does not occur.
  bool Apply(std::string& text, const RewriteRule& rule);

private:
  void CountPair(const std::string& text, size_t i, int delta);
  bool Indexed = false;
  std::vector<uint32_t> Chars;
  std::vector<uint32_t> Pairs;
};

// Texts at least this long are counted; shorter ones are searched directly.
// Tests set it to compare both ways on the same texts.
void SetPatternIndexMinimumLength(size_t length);

// One pass of Table over Text; true when the text changed.
bool ApplyRulePass(std::string& Text, const RuleTable& Table, PatternIndex& Index);
// Passes of Table until one leaves Text unchanged.
void ApplyRuleTable(std::string& Text, const RuleTable& Table);
