#include "formula/Range.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "formula/IntervalDraw.h"
#include "formula/MathError.h"
#include "formula/SharedRandom.h"
#include "quest/QuestStream.h"
#include "quest/TextField.h"
#include "quest/ValueList.h"
#include "support/CodePage.h"

namespace {
// The running minimum and maximum of an item start here, so an item in
// which no number converts yields -200000000 .. 200000000 once AddInterval
// puts the two in order.
constexpr int64_t ItemStartMin = 200000000;
constexpr int64_t ItemStartMax = -200000000;

// A signed 32-bit decimal: an optional leading "-", then at least one digit.
bool ConvertInt32(const std::string& text, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Covers both an empty text and a lone "-".
  if (i == text.size()) {
    return false;
  }
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
    magnitude = magnitude * 10 + (text[i] - '0');
    // Lets 2147483648 through so that -2147483648 can be read; without the sign the range test at
    // the end refuses it. Stopping here also keeps a long run of digits from overflowing
    // magnitude.
    if (magnitude > 2147483648LL) {
      return false;
    }
  }
  value = negative ? -magnitude : magnitude;
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

// The scanner of ParseText over 8-bit or UTF-16 text. It acts only on ASCII
// characters, and no unit of a character beyond ASCII is one in either form,
// so a text read from a quest file gives the same range without first
// being converted.
template <class Char> void ParseRangeText(Range& R, std::basic_string_view<Char> S) {
  R.Clear();
  if (S.size() == 1 && S[0] == Char(';')) {
    return;
  }
  std::string buffer;
  int64_t low = ItemStartMin;
  int64_t high = ItemStartMax;
  for (const Char c : S) {
    if ((c >= Char('0') && c <= Char('9')) || c == Char('-')) {
      buffer += static_cast<char>(c);
    } else if (c == Char('h') || c == Char(';') || c == Char(']')) {
      int64_t value = 0;
      if (ConvertInt32(buffer, value)) {
        low = std::min(low, value);
        high = std::max(high, value);
      }
      buffer.clear();
      if (c != Char('h')) {
        R.AddInterval(low, high);
        low = ItemStartMin;
        high = ItemStartMax;
      }
    }
    // Every other character is skipped and does not end the number being collected.
  }
}

} // namespace

Range::Range() {
  Clear();
}

void Range::Clear() {
  LowBounds.clear();
  HighBounds.clear();
  Count = 0;
}

void Range::AddInterval(int64_t A, int64_t B) {
  LowBounds.push_back(std::min(A, B));
  HighBounds.push_back(std::max(A, B));
  ++Count;
}

void Range::AddValue(Real X) {
  try {
    const int64_t v = TruncToInt64(X);
    AddInterval(v, v);
  } catch (const EMathError&) {
    // An unconvertible value adds nothing.
  }
}

void Range::AssignValues(const ValueList& L) {
  Clear();
  // The list is read from index 1 to Count; element 0 is not used.
  for (int32_t i = 1; i <= L.Count; ++i) {
    AddInterval(L.Values[i], L.Values[i]);
  }
}

void Range::Assign(const Range& Src) {
  if (this == &Src) {
    return;
  }
  LowBounds = Src.LowBounds;
  HighBounds = Src.HighBounds;
  Count = Src.Count;
}

void Range::AppendRange(const Range& Src) {
  if (Src.Count == 0) {
    return;
  }
  // Copy first: Src may be this range itself.
  const std::vector<int64_t> lows = Src.LowBounds;
  const std::vector<int64_t> highs = Src.HighBounds;
  LowBounds.insert(LowBounds.end(), lows.begin(), lows.end());
  HighBounds.insert(HighBounds.end(), highs.begin(), highs.end());
  Count += static_cast<int32_t>(lows.size());
}

void Range::ParseText(const std::string& S) {
  ParseRangeText(*this, std::string_view(S));
}

// The "]" is written only after a last interval, so the empty range gives "[". ParseText reads
// that back as empty, whereas "[]" would add an interval.
std::string Range::ToText() const {
  std::string text = "[";
  for (int32_t i = 0; i < Count; ++i) {
    text += std::to_string(LowBounds[i]);
    if (LowBounds[i] != HighBounds[i]) {
      text += 'h';
      text += std::to_string(HighBounds[i]);
    }
    text += i + 1 < Count ? ";" : "]";
  }
  return text;
}

void Range::ReadFromFile(QuestReader& F) {
  Clear();
  TextField field;
  field.ReadFromFile(F);
  ParseRangeText(*this, std::u16string_view(field.Text));
}

void Range::WriteToFile(QuestWriterStream& F) const {
  TextField field;
  field.Text = AnsiToWide(ToText());
  field.WriteToFile(F);
}

bool Range::Contains(Real X) const {
  const int64_t v = RoundToInt64(X);
  for (int32_t i = 0; i < Count; ++i) {
    if (LowBounds[i] <= v && v <= HighBounds[i]) {
      return true;
    }
  }
  return false;
}

int64_t Range::LowBound() const {
  // min_element returns end() for an empty vector, which must not be dereferenced.
  if (Count == 0) {
    return 0;
  }
  return *std::min_element(LowBounds.begin(), LowBounds.end());
}

int64_t Range::HighBound() const {
  if (Count == 0) {
    return 0;
  }
  return *std::max_element(HighBounds.begin(), HighBounds.end());
}

Real Range::RandomValue() const {
  return RandomValue(CurrentRandom());
}

Real Range::RandomValue(RandomGenerator& Random) const {
  return DrawFromIntervals(
      Count, [this](int32_t i) { return LowBounds[i]; },
      [this](int32_t i) { return HighBounds[i]; }, Random);
}
