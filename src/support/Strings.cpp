/*
 * Splits UTF-16 lines into fields and separates text from a trailing "//" comment. The field calls
 * build on one another: FieldStart turns a field number into a position, FieldLength measures from
 * there to the next separator, and CopyPart cuts the piece out. Positions count from 1 and become
 * string indexes only at the point of access. No state is kept between calls.
 */
#include "support/Strings.h"

#include "support/CodePage.h"
#include "support/Exception.h"

namespace {

bool IsSeparator(char16_t c, const std::u16string& Seps) {
  return Seps.find(c) != std::u16string::npos;
}

// Characters Start..Start+Count-1 (positions from 1), clipped to S.
std::u16string CopyPart(const std::u16string& S, int64_t Start, int64_t Count) {
  // Positions before the text use up Count: Start -1 with Count 5 becomes Start 1 with Count 3.
  if (Start < 1) {
    Count += Start - 1;
    Start = 1;
  }
  const int64_t length = static_cast<int64_t>(S.size());
  if (Count <= 0 || Start > length) {
    return std::u16string();
  }
  if (Count > length - Start + 1) {
    Count = length - Start + 1;
  }
  return S.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(Count));
}

bool IsLineBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsTrimmed(char16_t c) {
  return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}

} // namespace

int32_t FieldCount(const std::u16string& S, const std::u16string& Seps) {
  if (S.empty()) {
    return 0;
  }
  int32_t count = 1;
  for (char16_t c : S) {
    if (IsSeparator(c, Seps)) {
      ++count;
    }
  }
  return count;
}

int32_t FieldStart(const std::u16string& S, int32_t N, const std::u16string& Seps) {
  if (N <= 0) {
    return 1;
  }
  for (size_t i = 0; i < S.size(); ++i) {
    if (IsSeparator(S[i], Seps)) {
      --N;
      if (N == 0) {
        // Index i is position i + 1, so the field begins at i + 2. After a trailing separator that
        // is one past the end, which FieldLength measures as 0 and CopyPart turns into an empty
        // field.
        return static_cast<int32_t>(i) + 2;
      }
    }
  }
  const std::u16string message =
      u"GetSmeParVx. Str=" + S + u" np=" + AnsiToWide(std::to_string(N)) + u" raz=" + Seps;
  throw Exception(WideToAnsi(message));
}

int32_t FieldLength(const std::u16string& S, int32_t Start, const std::u16string& Seps) {
  const int64_t length = static_cast<int64_t>(S.size());
  for (int64_t position = Start < 1 ? 1 : Start; position <= length; ++position) {
    if (IsSeparator(S[static_cast<size_t>(position - 1)], Seps)) {
      return static_cast<int32_t>(position - Start);
    }
  }
  return static_cast<int32_t>(length - Start + 1);
}

std::u16string FieldAt(const std::u16string& S, int32_t N, const std::u16string& Seps) {
  const int32_t start = FieldStart(S, N, Seps);
  return CopyPart(S, start, FieldLength(S, start, Seps));
}

std::u16string FieldSpan(const std::u16string& S, int32_t M, int32_t N,
                         const std::u16string& Seps) {
  const int64_t a = FieldStart(S, M, Seps);
  const int64_t b = FieldStart(S, N, Seps);
  const int64_t e = FieldLength(S, static_cast<int32_t>(b), Seps);
  // For "a,bc,d" with M 1 and N 2, a is 3, b is 6 and e is 1, so 4 characters are copied: "bc,d".
  // With N below M the count is negative and the result empty.
  return CopyPart(S, a, b + e - a);
}

std::u16string LineComment(const std::u16string& S) {
  const size_t p = S.find(u"//");
  if (p == std::u16string::npos) {
    return std::u16string();
  }
  size_t q = p; // characters before "//" that stay out of the comment
  while (q > 0 && IsLineBlank(S[q - 1])) {
    --q;
  }
  return S.substr(q);
}

std::u16string WithoutComment(const std::u16string& S) {
  const size_t p = S.find(u"//");
  if (p == std::u16string::npos) {
    return S;
  }
  size_t end = p;
  // Every character up to 32 is dropped here, a wider set than LineComment takes into the comment.
  while (end > 0 && S[end - 1] <= 32) {
    --end;
  }
  return S.substr(0, end);
}

std::u16string TrimBlanks(const std::u16string& S) {
  size_t begin = 0;
  size_t end = S.size();
  while (begin < end && IsTrimmed(S[begin])) {
    ++begin;
  }
  // Stopping at begin makes an all-blank text come out empty.
  while (end > begin && IsTrimmed(S[end - 1])) {
    --end;
  }
  return S.substr(begin, end - begin);
}
