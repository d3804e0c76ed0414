#pragma once
// Scans of UTF-16 texts for the few units that start a substitution. The
// standard library looks at one unit at a time; these look at eight.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first position at or after From of any of the units A, B and C;
// npos when there is none. Eight units at a time where the processor can:
// the texts are long and mostly have nothing to substitute.
inline size_t FindAnyOf(std::u16string_view Text, size_t From, char16_t A, char16_t B, char16_t C) {
  size_t i = From;
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi16(static_cast<short>(A));
  const __m128i b = _mm_set1_epi16(static_cast<short>(B));
  const __m128i c = _mm_set1_epi16(static_cast<short>(C));
  for (; i + 8 <= Text.size(); i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + i));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, a), _mm_cmpeq_epi16(units, b)),
                     _mm_cmpeq_epi16(units, c));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) {
      return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    }
  }
#endif
  for (; i < Text.size(); ++i) {
    const char16_t unit = Text[i];
    if (unit == A || unit == B || unit == C) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

inline size_t FindUnit(std::u16string_view Text, char16_t Unit, size_t From = 0) {
  return FindAnyOf(Text, From, Unit, Unit, Unit);
}

// The first "[p" at or after From, npos when there is none.
inline size_t FindReference(std::u16string_view Text, size_t From = 0) {
  for (size_t at = FindUnit(Text, u'[', From); at != std::u16string_view::npos;
       at = FindUnit(Text, u'[', at + 1)) {
    if (at + 1 < Text.size() && Text[at + 1] == u'p') {
      return at;
    }
  }
  return std::u16string_view::npos;
}

// Whether two texts hold the same units.
inline bool SameUnits(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0;
}

// Removes every Mark from Text in place, as replacing each by nothing does:
// the marks are found in the text as it was, so the pieces left around a
// removed mark never form a new one.
inline void EraseEvery(std::u16string& Text, std::u16string_view Mark) {
  size_t at = Text.find(Mark);
  if (at == std::u16string::npos || Mark.empty()) {
    return;
  }
  size_t write = at;
  size_t read = at;
  while (read < Text.size()) {
    if (Text.compare(read, Mark.size(), Mark) == 0) {
      read += Mark.size();
    } else {
      Text[write++] = Text[read++];
    }
  }
  Text.resize(write);
}
