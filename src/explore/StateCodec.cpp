/*
 * Turns a game state into a 64-bit fingerprint and into a run of 32-bit words from which the state
 * can be set up again. The constructor fixes what these rely on: the starting passes and text
 * slots, and a table of the text each slot leads to. Park and Unpark mirror each other: no word
 * carries a label, so both must handle the same fields in the same order. Texts are parked as
 * pointers into a TextPool, so a parked copy is good only while that pool lives, and only for a
 * codec with the same base.
 */
#include "explore/StateCodec.h"

#include <cstring>

#include "quest/Quest.h"
#include "support/Strings.h"

namespace {

constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15ull;

// The SplitMix64 finishing steps. Each one is reversible, so two different inputs never meet here.
// The spread matters because VisitedStates picks the table by the top 8 bits and the home slot by
// the bits below them.
uint64_t Mix(uint64_t Z) {
  Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
  Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
  return Z ^ (Z >> 31);
}

// Words in, one 64-bit hash out; fast over long arrays, mixed at the end.
class Hasher {
public:
  void Add(uint64_t Word) {
    H = (H ^ Word) * Multiplier + 0x632BE59BD9B4E019ull;
    // A product carries only upwards, so the high bits are folded down before the next word comes
    // in.
    H ^= H >> 29;
  }
  void AddBytes(const void* Data, size_t Size) {
    const auto* bytes = static_cast<const unsigned char*>(Data);
    size_t i = 0;
    for (; i + 8 <= Size; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      Add(word);
    }
    // The tail starts as the size, its first bytes are overwritten by the 0 to 7 bytes left over,
    // and the size goes into the top byte too. A text of 5 units is 10 bytes: one whole word, then
    // a tail with the last 2. Trailing zero units therefore still change what is hashed.
    uint64_t tail = Size;
    std::memcpy(&tail, bytes + i, Size - i);
    Add(tail ^ (uint64_t{Size} << 56));
  }
  uint64_t Value() const { return Mix(H); }

private:
  uint64_t H = 0x243F6A8885A308D3ull;
};

void PutText(std::vector<uint32_t>& Arena, const std::u16string* Text) {
  const auto bits = reinterpret_cast<uintptr_t>(Text);
  Arena.push_back(static_cast<uint32_t>(bits));
  // Widened first: shifting a 32-bit uintptr_t by 32 would be undefined.
  Arena.push_back(static_cast<uint32_t>(uint64_t{bits} >> 32));
}

const uint32_t* TakeText(const uint32_t* At, std::u16string& Text) {
  const uintptr_t bits = static_cast<uintptr_t>(At[0] | (uint64_t{At[1]} << 32));
  if (const auto* kept = reinterpret_cast<const std::u16string*>(bits)) {
    Text.assign(*kept);
  } else {
    Text.clear();
  }
  return At + 2;
}

// Entry 0 is not parked and TakeValues sets it to 0, so both sides count size() - 1 words.
void PutValues(std::vector<uint32_t>& Arena, const ParameterValues& Values) {
  for (size_t i = 1; i < Values.size(); ++i) {
    Arena.push_back(static_cast<uint32_t>(Values[i]));
  }
}

const uint32_t* TakeValues(const uint32_t* At, ParameterValues& Values) {
  Values[0] = 0;
  for (size_t i = 1; i < Values.size(); ++i) {
    Values[i] = static_cast<int32_t>(*At++);
  }
  return At;
}

// The entries of Values that differ from Base: their count, then index and
// value of each.
void PutChanges(std::vector<uint32_t>& Arena, const std::vector<int32_t>& Values,
                const std::vector<int32_t>& Base) {
  // The count's place is kept as an index because push_back may move the arena. With Base 5 5 5
  // and Values 5 7 5 the words are 1, 1, 7: one change, at index 1, to 7.
  const size_t countAt = Arena.size();
  Arena.push_back(0);
  for (size_t i = 0; i < Values.size(); ++i) {
    if (i >= Base.size() || Values[i] != Base[i]) {
      Arena.push_back(static_cast<uint32_t>(i));
      Arena.push_back(static_cast<uint32_t>(Values[i]));
      ++Arena[countAt];
    }
  }
}

// Starts from Base and applies the listed changes, so Base must equal the one PutChanges compared
// with.
const uint32_t* TakeChanges(const uint32_t* At, std::vector<int32_t>& Values,
                            const std::vector<int32_t>& Base) {
  Values.assign(Base.begin(), Base.end());
  const uint32_t count = *At++;
  for (uint32_t k = 0; k < count; ++k, At += 2) {
    Values[At[0]] = static_cast<int32_t>(At[1]);
  }
  return At;
}

constexpr uint32_t ActiveFlag = 1;
constexpr uint32_t GameOverFlag = 2;
constexpr uint32_t ComposedShownFlag = 4;

} // namespace

uint64_t HashUnits(std::u16string_view Text) {
  Hasher hash;
  hash.AddBytes(Text.data(), Text.size() * sizeof(char16_t));
  return hash.Value();
}

// Equal texts give the same pointer. The empty text gives nullptr, which TakeText reads back as a
// cleared string.
const std::u16string* TextPool::Keep(const std::u16string& Text) {
  if (Text.empty()) {
    return nullptr;
  }
  const auto [at, added] = Texts.insert(Text);
  if (added) {
    // Atomic so that another thread may read Bytes() meanwhile; the set itself has no lock. A text
    // of 5 units counts as 5 * 2 + 64 = 74 bytes.
    Held.fetch_add(Text.size() * sizeof(char16_t) + 64, std::memory_order_relaxed);
  }
  // An unordered_set keeps its elements in place when it rehashes, so pointers already parked stay
  // good as the pool grows.
  return &*at;
}

StateCodec::StateCodec(const GameState& First, std::vector<bool> UnlimitedPaths, const Quest& Model)
    : BasePasses(First.Passes), BaseNextText(First.NextText), Unlimited(std::move(UnlimitedPaths)) {
  Unlimited.resize(BasePasses.size(), false);
  // As the rules choose a location's text in turn: the first slot from
  // the next one on (round) that holds a text.
  ShownSlot.resize(BaseNextText.size());
  for (size_t l = 0; l < ShownSlot.size(); ++l) {
    // Locations count from 1, rows from 0. A missing location keeps its row of zeros.
    if (!Model.Locations[l + 1]) {
      continue;
    }
    const Location& place = *Model.Locations[l + 1];
    for (int32_t next = 0; next < 22; ++next) {
      uint8_t shown = 0;
      if (next < 1 || next > Location::TextCount) {
        shown = static_cast<uint8_t>(100 + next); // a stale slot: kept apart
      } else if (place.TextByFormula == 0) {
        for (int32_t k = 0; k < Location::TextCount; ++k) {
          // Wraps within 1 .. TextCount: from next = TextCount the slots tried are TextCount, 1, 2
          // and so on. If slot 4 alone holds a text, every next slot in range maps to 4, and
          // states that differ only there get one fingerprint.
          const int32_t slot = (next - 1 + k) % Location::TextCount + 1;
          if (!TrimmedView(place.Texts[slot].Text).empty()) {
            shown = static_cast<uint8_t>(slot);
            break;
          }
        }
      }
      ShownSlot[l][next] = shown;
    }
  }
}

uint64_t StateCodec::Fingerprint(const GameState& G) const {
  Hasher hash;
  hash.Add(static_cast<uint64_t>(G.Phase) | uint64_t(static_cast<uint32_t>(G.CurLocation)) << 8);
  // Bits 0-7 hold the action, 8-39 the path, 40-47 the answer count, and 48, 49 and 50 the flags.
  // The cast to uint32_t keeps a path of -1 from being sign-extended over the fields above it.
  hash.Add(static_cast<uint64_t>(G.PendingAction) |
           uint64_t(static_cast<uint32_t>(G.AutoPath)) << 8 | uint64_t(G.AnswerCount) << 40 |
           uint64_t(G.Active) << 48 | uint64_t(G.GameOver) << 49 |
           uint64_t(G.ComposedIsShown) << 50);
  for (int32_t k = 1; k <= G.AnswerCount && k <= GameState::MaxAnswers; ++k) {
    hash.Add(uint64_t(static_cast<uint32_t>(G.AnswerPath[k])) << 1 | G.Answers[k].Enabled);
  }
  hash.AddBytes(G.ParValues.data() + 1, (G.ParValues.size() - 1) * sizeof(int32_t));
  // Two counts share a word; with an odd number of paths the last upper half is 0.
  for (size_t j = 0; j < G.Passes.size(); j += 2) {
    auto passes = [&](size_t At) -> uint32_t {
      if (At >= G.Passes.size()) {
        return 0;
      }
      const int32_t left = G.Passes[At];
      // An unlimited path with 2000000000 passes left and one with 1999999999 both hash as 1, so
      // walking it does not by itself make a new state.
      return At < Unlimited.size() && Unlimited[At] ? left >= 1 : static_cast<uint32_t>(left);
    };
    hash.Add(passes(j) | uint64_t{passes(j + 1)} << 32);
  }
  // Eight locations share a word, one byte each, and a byte holds the text shown next rather than
  // the raw slot number.
  for (size_t l = 0; l < G.NextText.size(); l += 8) {
    uint64_t word = 0;
    for (size_t k = l; k < l + 8 && k < G.NextText.size(); ++k) {
      const int32_t next = G.NextText[k];
      const uint64_t shown = k < ShownSlot.size() && next >= 0 && next < 22
                                 ? ShownSlot[k][next]
                                 : 200 + (static_cast<uint32_t>(next) & 0x3F);
      word |= shown << (8 * (k - l));
    }
    hash.Add(word);
  }
  hash.Add(HashUnits(G.ShownStory.Text));
  // Once the composed story is shown, only its flag (bit 50 above) counts; Park drops the text in
  // the same case.
  if (!G.ComposedIsShown) {
    hash.Add(HashUnits(G.ComposedStory));
  }
  // Outside a wait these fields may hold leftovers of an earlier turn, which would tell equal
  // states apart.
  if (G.Waiting.Step != WaitingStep::None) {
    hash.Add(static_cast<uint64_t>(G.Waiting.Step) |
             uint64_t(static_cast<uint32_t>(G.Waiting.Depth)) << 8);
    hash.Add(uint64_t(static_cast<uint32_t>(G.Waiting.Location)) |
             uint64_t(static_cast<uint32_t>(G.CurPath)) << 32);
    hash.AddBytes(G.Waiting.ValuesBeforeLocation.data() + 1,
                  (G.ParValues.size() - 1) * sizeof(int32_t));
    hash.AddBytes(G.PathBefore.data() + 1, (G.ParValues.size() - 1) * sizeof(int32_t));
    hash.Add(HashUnits(G.Waiting.Text));
  }
  const uint64_t value = hash.Value();
  return value == 0 ? 1 : value; // 0 marks a free slot of the visited set
}

void StateCodec::Park(const GameState& G, std::vector<uint32_t>& Arena, TextPool& Texts) const {
  Arena.push_back(static_cast<uint32_t>(G.Phase));
  Arena.push_back(static_cast<uint32_t>(G.CurLocation));
  Arena.push_back(static_cast<uint32_t>(G.CurPath));
  Arena.push_back(static_cast<uint32_t>(G.AutoPath));
  Arena.push_back(static_cast<uint32_t>(G.Days));
  Arena.push_back(static_cast<uint32_t>(G.PendingAction));
  Arena.push_back(static_cast<uint32_t>(G.AnswerCount));
  Arena.push_back((G.Active ? ActiveFlag : 0) | (G.GameOver ? GameOverFlag : 0) |
                  (G.ComposedIsShown ? ComposedShownFlag : 0));
  Arena.push_back(static_cast<uint32_t>(G.Waiting.Step));
  Arena.push_back(static_cast<uint32_t>(G.Waiting.Depth));
  Arena.push_back(static_cast<uint32_t>(G.Waiting.Location));
  Arena.push_back(static_cast<uint32_t>(G.CriticalPar));
  uint64_t visible = 0;
  for (size_t i = 1; i < G.ParVisible.size(); ++i) {
    // Parameter i goes to bit i - 1, so 64 parameters fit in the two words; Unpark undoes the same
    // shift.
    visible |= uint64_t(G.ParVisible[i]) << (i - 1);
  }
  Arena.push_back(static_cast<uint32_t>(visible));
  Arena.push_back(static_cast<uint32_t>(visible >> 32));
  PutValues(Arena, G.ParValues);
  PutValues(Arena, G.PathBefore);
  uint32_t enabled = 0;
  for (int32_t k = 1; k <= GameState::MaxAnswers; ++k) {
    Arena.push_back(static_cast<uint32_t>(G.AnswerPath[k]));
    // Answer k has bit k. Entries past AnswerCount are parked as disabled, whatever they still
    // hold.
    enabled |= uint32_t(k <= G.AnswerCount && G.Answers[k].Enabled) << k;
  }
  Arena.push_back(enabled);
  PutText(Arena, Texts.Keep(G.ShownStory.Text));
  PutText(Arena, Texts.Keep(G.CriticalText));
  PutText(Arena, Texts.Keep(G.Waiting.Text));
  PutText(Arena, G.ComposedIsShown ? nullptr : Texts.Keep(G.ComposedStory));
  // These words exist only during a wait. Unpark can tell because it has read Step by then; both
  // conditions must stay the same, or every later word is read from the wrong place.
  if (G.Waiting.Step != WaitingStep::None) {
    PutValues(Arena, G.Waiting.ValuesBeforeLocation);
  }
  PutChanges(Arena, G.Passes, BasePasses);
  PutChanges(Arena, G.NextText, BaseNextText);
}

const uint32_t* StateCodec::Unpark(const uint32_t* At, GameState& G) const {
  G.Phase = static_cast<GamePhase>(At[0]);
  G.CurLocation = static_cast<int32_t>(At[1]);
  G.CurPath = static_cast<int32_t>(At[2]);
  G.AutoPath = static_cast<int32_t>(At[3]);
  G.Days = static_cast<int32_t>(At[4]);
  G.PendingAction = static_cast<PendingKind>(At[5]);
  G.AnswerCount = static_cast<int32_t>(At[6]);
  G.Active = (At[7] & ActiveFlag) != 0;
  G.GameOver = (At[7] & GameOverFlag) != 0;
  const bool composedShown = (At[7] & ComposedShownFlag) != 0;
  G.Waiting.Step = static_cast<WaitingStep>(At[8]);
  G.Waiting.Depth = static_cast<int32_t>(At[9]);
  G.Waiting.Location = static_cast<int32_t>(At[10]);
  G.CriticalPar = static_cast<int32_t>(At[11]);
  const uint64_t visible = At[12] | uint64_t{At[13]} << 32;
  G.ParVisible[0] = true;
  for (size_t i = 1; i < G.ParVisible.size(); ++i) {
    G.ParVisible[i] = ((visible >> (i - 1)) & 1) != 0;
  }
  // The 14 words before this are the fixed fields read by index above; a field added to them in
  // Park shifts this offset.
  At = TakeValues(At + 14, G.ParValues);
  At = TakeValues(At, G.PathBefore);
  // Entry 0 is not parked, so it gets its -1 here; the loop sets the others.
  G.AnswerPath.fill(-1);
  for (int32_t k = 1; k <= GameState::MaxAnswers; ++k) {
    G.AnswerPath[k] = static_cast<int32_t>(*At++);
  }
  const uint32_t enabled = *At++;
  for (int32_t k = 1; k <= GameState::MaxAnswers; ++k) {
    ShownAnswer& answer = G.Answers[k];
    answer.PathIndex = G.AnswerPath[k];
    answer.Enabled = ((enabled >> k) & 1) != 0;
    // Captions are not parked, so one left from the state G held before must not remain.
    answer.Caption.clear();
  }
  At = TakeText(At, G.ShownStory.Text);
  G.ShownStory.Blue.clear();
  At = TakeText(At, G.CriticalText);
  At = TakeText(At, G.Waiting.Text);
  At = TakeText(At, G.ComposedStory);
  G.ComposedIsShown = composedShown;
  if (G.Waiting.Step != WaitingStep::None) {
    At = TakeValues(At, G.Waiting.ValuesBeforeLocation);
  }
  At = TakeChanges(At, G.Passes, BasePasses);
  At = TakeChanges(At, G.NextText, BaseNextText);
  // Each arrival chooses its text before it reads it.
  G.CurrentText.resize(G.NextText.size());
  // What the last command left and the next one sets afresh.
  G.SelectedAnswer = G.AnswerCount >= 1 ? 1 : -1;
  G.HighlightedAnswer = 0;
  G.NeedContinue = false;
  G.Proceeded = false;
  G.ScreenBeforeAnswer.reset();
  // No rule reads the history rows: one row is all the next command writes.
  G.History.resize(1);
  G.TopHistoryRow = -1;
  G.HistoryRowsUsed = 0;
  return At;
}
