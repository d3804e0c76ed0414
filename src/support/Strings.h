#pragma once
// Fields and comments of UTF-16 text lines. A field list is a text in which
// every character of Seps separates two fields; separators never group.
// Fields are numbered from 0, character positions from 1.
#include <cstdint>
#include <string>
#include <string_view>

// 0 for an empty S, otherwise 1 + the number of separator characters in S.
int32_t FieldCount(const std::u16string& S, const std::u16string& Seps);
// The position at which field N begins (1 when N <= 0). Raises Exception
// "GetSmeParVx. Str=<S> np=<separators still missing> raz=<Seps>" when S has
// fewer than N separators.
int32_t FieldStart(const std::u16string& S, int32_t N, const std::u16string& Seps);
// Length of the field that begins at position Start.
int32_t FieldLength(const std::u16string& S, int32_t Start, const std::u16string& Seps);
// Field N.
std::u16string FieldAt(const std::u16string& S, int32_t N, const std::u16string& Seps);
// Fields M to N with the separators between them.
std::u16string FieldSpan(const std::u16string& S, int32_t M, int32_t N, const std::u16string& Seps);
// The comment of a line: from the blanks in front of the first "//" to the
// end; empty when there is no "//".
std::u16string LineComment(const std::u16string& S);
// The line without its comment and without the blanks in front of it.
std::u16string WithoutComment(const std::u16string& S);
// S without leading and trailing NUL, tab, LF, CR and blank.
std::u16string TrimBlanks(const std::u16string& S);

// Text without its leading and trailing characters of code 32 or below, as
// a view into Text (inline: the rules trim texts at every step).
inline std::u16string_view TrimmedView(std::u16string_view Text) {
  size_t first = 0;
  size_t last = Text.size();
  while (first < last && Text[first] <= 32) {
    ++first;
  }
  while (last > first && Text[last - 1] <= 32) {
    --last;
  }
  return Text.substr(first, last - first);
}
