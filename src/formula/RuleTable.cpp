/*
 * Rewrites text by literal replacement until nothing changes, using counts of bytes and adjacent
 * byte pairs to dismiss rules that cannot match. ApplyRuleTable builds one index and repeats
 * ApplyRulePass; for each rule a pass asks MayOccur and then lets Apply replace the matches and
 * correct the counts. The counts describe one particular text, so a change made to it outside
 * Apply calls for Rebuild. The loop ends only if the table lets it: a matching rule whose
 * replacement contains its own pattern would run forever.
 */
#include "formula/RuleTable.h"

#include <algorithm>
#include <atomic>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formula/Formula.h"

namespace {
// Short texts are searched directly; counting them costs more than it saves.
std::atomic<size_t> IndexedLength{256};

// Where char is signed, a byte above 127 would otherwise become a wrong index into the count
// tables.
unsigned Byte(char c) {
  return static_cast<unsigned char>(c);
}

// The non-overlapping occurrences of Pattern, left to right. The passes
// search long texts many times, so two-character patterns are matched
// sixteen positions at a time where the processor allows it.
std::vector<size_t> FindOccurrences(const std::string& text, const std::string& pattern) {
  std::vector<size_t> found;
  // An empty pattern must not get here, as the search would advance by zero and never finish;
  // Apply returns before that.
  if (pattern.size() != 2) {
    for (size_t p = text.find(pattern); p != std::string::npos;
         p = text.find(pattern, p + pattern.size())) {
      found.push_back(p);
    }
    return found;
  }
  const char a = pattern[0];
  const char b = pattern[1];
  const char* data = text.data();
  const size_t n = text.size();
  size_t next = 0; // the first position a further occurrence may start at
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(a);
  const __m128i second = _mm_set1_epi8(b);
  // The second load reads up to data[i + 16], so 17 bytes must remain. The loop after this one
  // takes the rest, carrying on with the same i and next.
  for (; i + 17 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(y, second))));
    // The lowest set bit is the leftmost match, so positions are added in ascending order, which
    // Apply relies on.
    while (mask != 0) {
      const size_t j = i + static_cast<size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      // For "aa" in "aaa" positions 0 and 1 both match; taking 0 moves next to 2 and rejects 1. As
      // next outlives the block, this also holds across block borders.
      if (j >= next) {
        found.push_back(j);
        next = j + 2;
      }
    }
  }
#endif
  for (; i + 1 < n; ++i) {
    if (i >= next && data[i] == a && data[i + 1] == b) {
      found.push_back(i);
      next = i + 2;
    }
  }
  return found;
}
} // namespace

void SetPatternIndexMinimumLength(size_t length) {
  // Read only by Rebuild, so an existing index keeps its mode until it is next rebuilt.
  IndexedLength = length;
}

void PatternIndex::Rebuild(const std::string& text) {
  Indexed = text.size() >= IndexedLength;
  if (!Indexed) {
    return;
  }
  Chars.assign(256, 0);
  // One counter per ordered pair, first byte times 256 plus second: "ab" is at 97 * 256 + 98 =
  // 24930.
  Pairs.assign(256 * 256, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    ++Chars[Byte(text[i])];
    if (i + 1 < text.size()) {
      ++Pairs[Byte(text[i]) * 256 + Byte(text[i + 1])];
    }
  }
}

void PatternIndex::CountPair(const std::string& text, size_t i, int delta) {
  // A delta of -1 becomes 2^32-1, and the wrapping unsigned addition then subtracts one.
  Pairs[Byte(text[i]) * 256 + Byte(text[i + 1])] += static_cast<uint32_t>(delta);
}

bool PatternIndex::HasPair(unsigned char first, unsigned char second) const {
  return Pairs[first * 256u + second] != 0;
}

bool PatternIndex::MayOccur(const std::string& text, const std::string& pattern) const {
  // Longer patterns have no counter, so they are searched for directly.
  if (!Indexed || pattern.size() > 2) {
    return text.find(pattern) != std::string::npos;
  }
  if (pattern.empty()) {
    return false;
  }
  if (pattern.size() == 1) {
    return Chars[Byte(pattern[0])] != 0;
  }
  return HasPair(static_cast<unsigned char>(pattern[0]), static_cast<unsigned char>(pattern[1]));
}

bool PatternIndex::Apply(std::string& text, const RewriteRule& rule) {
  const std::string& pattern = rule.Pattern;
  const std::string& replacement = rule.Replacement;
  if (pattern.empty() || text.size() < pattern.size()) {
    return false;
  }
  const std::vector<size_t> found = FindOccurrences(text, pattern);
  if (found.empty()) {
    return false;
  }
  const bool counted = Indexed && pattern.size() <= 2;
  if (counted) {
    // Every pair that touches a replaced stretch goes; pairs elsewhere stay.
    size_t next = 0;
    for (const size_t p : found) {
      // Replacing "bc" in "abcd" removes the pairs ab, bc and cd. With "()" in "()()" both matches
      // touch the middle pair; next keeps it from being subtracted twice.
      for (size_t i = p > 0 ? p - 1 : 0; i + 1 < text.size() && i < p + pattern.size(); ++i) {
        if (i >= next) {
          CountPair(text, i, -1);
          next = i + 1;
        }
      }
      for (size_t i = p; i < p + pattern.size(); ++i) {
        --Chars[Byte(text[i])];
      }
    }
  }
  std::string result;
  result.reserve(text.size() - found.size() * pattern.size() + found.size() * replacement.size());
  std::vector<size_t> inserted;
  inserted.reserve(found.size());
  size_t start = 0;
  for (const size_t p : found) {
    result.append(text, start, p - start);
    // Positions in the new text differ from those in the old one as soon as lengths differ, so
    // they are recorded for the second count.
    inserted.push_back(result.size());
    result += replacement;
    start = p + pattern.size();
  }
  result.append(text, start, std::string::npos);
  if (counted) {
    // Every pair that touches an inserted stretch (or spans a deletion) is new.
    size_t next = 0;
    for (const size_t q : inserted) {
      // With an empty replacement this visits just q - 1, the pair formed where both sides meet:
      // "abcd" without "bc" gains "ad".
      for (size_t j = q > 0 ? q - 1 : 0; j + 1 < result.size() && j < q + replacement.size(); ++j) {
        if (j >= next) {
          CountPair(result, j, +1);
          next = j + 1;
        }
      }
      for (const char c : replacement) {
        ++Chars[Byte(c)];
      }
    }
  }
  text = std::move(result);
  // The steps above adjust counts only for patterns of one or two characters; after a longer one
  // they are stale and are taken afresh.
  if (Indexed && !counted) {
    Rebuild(text);
  }
  return true;
}

bool ApplyRulePass(std::string& Text, const RuleTable& Table, PatternIndex& Index) {
  bool changed = false;
  for (const RewriteRule& rule : Table) {
    if (Index.MayOccur(Text, rule.Pattern) && Index.Apply(Text, rule)) {
      changed = true;
    }
  }
  return changed;
}

void ApplyRuleTable(std::string& Text, const RuleTable& Table) {
  PatternIndex index(Text);
  while (ApplyRulePass(Text, Table, index)) {
  }
}
