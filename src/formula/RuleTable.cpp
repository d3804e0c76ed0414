#include "formula/RuleTable.h"

#include "formula/CalcParseClass.h"

namespace {
// Short texts are searched directly; indexing them costs more than it saves.
constexpr size_t IndexedLength = 256;
} // namespace

void TPatternIndex::Rebuild(const std::string& text) {
  Indexed = text.size() >= IndexedLength;
  if (!Indexed) {
    return;
  }
  Chars.assign(256, false);
  Pairs.assign(256 * 256, false);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    Chars[c] = true;
    if (i + 1 < text.size()) {
      Pairs[c * 256 + static_cast<unsigned char>(text[i + 1])] = true;
    }
  }
}

bool TPatternIndex::HasPair(unsigned char first, unsigned char second) const {
  return Pairs[first * 256 + second];
}

bool TPatternIndex::MayOccur(const std::string& text, const std::string& pattern) const {
  if (!Indexed || pattern.size() > 2) {
    return text.find(pattern) != std::string::npos;
  }
  if (pattern.empty()) {
    return false;
  }
  if (pattern.size() == 1) {
    return Chars[static_cast<unsigned char>(pattern[0])];
  }
  return HasPair(static_cast<unsigned char>(pattern[0]), static_cast<unsigned char>(pattern[1]));
}

bool ApplyRulePass(std::string& Text, const TRuleTable& Table, TPatternIndex& Index) {
  bool changed = false;
  for (const TRewriteRule& rule : Table) {
    if (!Index.MayOccur(Text, rule.Pattern)) {
      continue;
    }
    std::string next = ReplaceAll(Text, rule.Pattern, rule.Replacement);
    if (next != Text) {
      Text = std::move(next);
      Index.Rebuild(Text);
      changed = true;
    }
  }
  return changed;
}

void ApplyRuleTable(std::string& Text, const TRuleTable& Table) {
  TPatternIndex index(Text);
  while (ApplyRulePass(Text, Table, index)) {
  }
}
