/*
 * Turns a SavedGame into the bytes of a save file and back, refusing files that are damaged, of an
 * unsupported version or from another quest. EncodeSavedGame writes the payload first, then puts a
 * 32-byte header with its length and checksum in front. DecodeSavedGame checks the header, then
 * lets SaveReader read the payload value by value. Fields carry no tags, so the Write functions
 * and the SaveReader methods must keep the same order and widths. Version 2 adds the quest name,
 * the answer mark of a story and the step back records, and both sides test the version for them.
 */
#include "play/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quest/QuestStream.h"
#include "support/CodePage.h"

namespace {

constexpr char Signature[8] = {'R', 'Z', 'A', 'D', 'S', 'A', 'V', 'E'};
// Signature at 0, version at 8, quest fingerprint at 12, payload length at 20, checksum at 24: 32
// bytes in all. DecodeSavedGame uses these offsets as plain numbers, so a change here must be made
// there too.
constexpr size_t HeaderSize = 8 + 4 + 8 + 4 + 8;
constexpr int32_t MaxAnswerLabels = 8;
constexpr int32_t AnswerSlots = 50;
// History rows are numbered from 0, so this allows 499 of them; -1 stands for an empty history.
constexpr int32_t LastHistoryRow = 498;
constexpr int32_t LocationTexts = 10;

// Low half first, the order in which ReadUInt64 joins the halves again.
void WriteUInt64(QuestWriterStream& F, uint64_t Value) {
  F.WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(Value)));
  F.WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(Value >> 32)));
}

void WriteWide(QuestWriterStream& F, const std::u16string& Text) {
  // The length counts 16-bit units, not bytes; SaveReader::Wide therefore reckons 2 bytes for
  // each.
  F.WriteInt32(static_cast<int32_t>(Text.size()));
  F.WriteWideUnits(Text);
}

void WriteNarrow(QuestWriterStream& F, const std::string& Text) {
  F.WriteInt32(static_cast<int32_t>(Text.size()));
  F.WriteBytes(Text.data(), Text.size());
}

// Element 0 is skipped and no count is written, so the size of ParameterValues is itself part of
// the format: changing it makes existing files unreadable.
void WriteValues(QuestWriterStream& F, const ParameterValues& Values) {
  for (size_t i = 1; i < Values.size(); ++i) {
    F.WriteInt32(Values[i]);
  }
}

void WriteSwitches(QuestWriterStream& F, const ParameterSwitches& Switches) {
  for (size_t i = 1; i < Switches.size(); ++i) {
    F.WriteByte(Switches[i] ? 1 : 0);
  }
}

void WriteStory(QuestWriterStream& F, const StoryText& Story, int32_t Version) {
  WriteWide(F, Story.Text);
  F.WriteInt32(static_cast<int32_t>(Story.Blue.size()));
  for (const auto& [start, length] : Story.Blue) {
    F.WriteInt32(start);
    F.WriteInt32(length);
  }
  // A version 1 story ends after its spans. Writing the byte there would shift everything that
  // follows for the reader.
  if (Version >= 2) {
    F.WriteByte(Story.Answer ? 1 : 0);
  }
}

void WriteHistoryRow(QuestWriterStream& F, const HistoryRow& Row) {
  WriteValues(F, Row.Values);
  WriteSwitches(F, Row.Visible);
  for (int32_t value : {Row.Location, Row.LocIndex, Row.Path, Row.Days}) {
    F.WriteInt32(value);
  }
}

// The order of these values is the format; SaveReader::Screen reads them back one by one. The same
// layout serves the current screen and the screens inside step back records.
void WriteScreen(QuestWriterStream& F, const GameScreen& S, int32_t Version) {
  for (int32_t value :
       {static_cast<int32_t>(S.Phase), S.CurLocation, S.CurPath, S.AutoPath, S.Days, S.CriticalPar,
        S.LastLocIndex, S.LastPathIndex, S.TopHistoryRow, S.HistoryRowsUsed,
        static_cast<int32_t>(S.Pending), S.SelectedAnswer, S.HighlightedAnswer}) {
    F.WriteInt32(value);
  }
  for (bool flag :
       {S.NeedContinue, S.Proceeded, S.UndoButtonEnabled, S.GameOver, S.StoryColoured}) {
    F.WriteByte(flag ? 1 : 0);
  }
  WriteValues(F, S.ParValues);
  WriteValues(F, S.PathBefore);
  WriteSwitches(F, S.ParVisible);
  WriteWide(F, S.CriticalText);
  WriteWide(F, S.ComposedStory);
  WriteStory(F, S.Story, Version);
  WriteNarrow(F, S.Panel);
  F.WriteInt32(static_cast<int32_t>(S.Answers.size()));
  for (const ShownAnswer& answer : S.Answers) {
    F.WriteInt32(answer.PathIndex);
    WriteNarrow(F, answer.Caption);
    F.WriteByte(answer.Enabled ? 1 : 0);
  }
  // All 50 slots are written however many answers are shown, so no count goes with them.
  for (int32_t k = 1; k <= AnswerSlots; ++k) {
    F.WriteInt32(S.AnswerPath[k]);
  }
  F.WriteInt32(static_cast<int32_t>(S.StoryLogSize));
}

void WriteStepBack(QuestWriterStream& F, const StepBackRecord& Step) {
  WriteScreen(F, Step.Screen, SaveFormatVersion);
  // The three lists name the path, location or row they concern, so a step holds just its own
  // entries, while the game itself stores a value for every slot.
  F.WriteInt32(static_cast<int32_t>(Step.Passes.size()));
  for (const auto& [path, passes] : Step.Passes) {
    F.WriteInt32(path);
    F.WriteInt32(passes);
  }
  F.WriteInt32(static_cast<int32_t>(Step.Texts.size()));
  for (const StepBackRecord::LocationText& text : Step.Texts) {
    F.WriteInt32(text.Location);
    F.WriteInt32(text.NextText);
    WriteWide(F, text.CurrentText);
  }
  F.WriteInt32(static_cast<int32_t>(Step.HistoryRows.size()));
  for (const auto& [row, contents] : Step.HistoryRows) {
    F.WriteInt32(row);
    WriteHistoryRow(F, contents);
  }
}

// The fewest bytes a step back can take: a screen with empty texts and no
// answers, and three empty lists.
constexpr size_t SmallestStep =
    13 * 4 + 5 + 48 * 4 * 2 + 48 + 4 * 2 + (4 + 4 + 1) + 4 + 4 + 50 * 4 + 4 + 3 * 4;

// Reads the payload and checks each value as it comes, so the first fault
// is reported with its offset and nothing half-read is ever used.
class SaveReader {
public:
  // Name, reader and limits are kept by reference and must outlive this object; in DecodeSavedGame
  // they are its parameters and a local.
  SaveReader(const std::string& FileName, QuestReader& Reader, const SaveLimits& Limits,
             int32_t Version)
      : Name(FileName), F(Reader), Limits(Limits), Version(Version) {}

  // The reader counts from the start of the payload, so the header size is added to give a
  // position in the file: payload offset 4 is reported as 36.
  [[noreturn]] void Fail(const std::string& What) const {
    throw ESaveFileError("Corrupt save file " + Name + " at byte offset " +
                         std::to_string(HeaderSize + F.Offset()) + ": " + What);
  }

  // Both bounds are inclusive. They are 64 bits wide so that callers can pass sums such as a text
  // size plus 1 without overflow.
  int32_t Int(const char* What, int64_t Low, int64_t High) {
    const int32_t value = F.ReadInt32();
    if (value < Low || value > High) {
      Fail(std::string(What) + " " + std::to_string(value) + " is outside " + std::to_string(Low) +
           ".." + std::to_string(High));
    }
    return value;
  }
  int32_t AnyInt() { return F.ReadInt32(); }
  bool Flag(const char* What) {
    const uint8_t value = F.ReadByte();
    // Other values are refused instead of being read as true, since the writer puts out nothing
    // but 0 and 1.
    if (value > 1) {
      Fail(std::string(What) + " " + std::to_string(value) + " is not 0 or 1");
    }
    return value == 1;
  }
  // A count of items of at least ItemSize bytes each, bounded by what is left.
  int32_t Count(const char* What, int64_t High, size_t ItemSize) {
    const int32_t count = Int(What, 0, High);
    // The product is taken in 64 bits so that it cannot wrap. Checking before the caller allocates
    // or loops means that a count of 1000 items of 8 bytes fails at once when fewer than 8000
    // bytes are left.
    if (static_cast<uint64_t>(count) * ItemSize > F.Remaining()) {
      Fail(std::string(What) + " " + std::to_string(count) + " needs more bytes than the " +
           std::to_string(F.Remaining()) + " left");
    }
    return count;
  }
  std::u16string Wide(const char* What) {
    const int32_t length = Count(What, INT32_MAX, 2);
    return F.ReadWideUnits(static_cast<size_t>(length));
  }
  std::string Narrow(const char* What) {
    const int32_t length = Count(What, INT32_MAX, 1);
    std::string text(static_cast<size_t>(length), '\0');
    F.ReadBytes(text.data(), text.size());
    return text;
  }
  // Starts at 1 like WriteValues; element 0 keeps the value it had.
  void Values(ParameterValues& Values) {
    for (size_t i = 1; i < Values.size(); ++i) {
      Values[i] = AnyInt();
    }
  }
  void Switches(ParameterSwitches& Switches) {
    for (size_t i = 1; i < Switches.size(); ++i) {
      Switches[i] = Flag("parameter switch");
    }
  }
  StoryText Story(const char* What) {
    StoryText story;
    story.Text = Wide(What);
    const int32_t spans = Count("blue span count", INT32_MAX, 8);
    const int64_t size = static_cast<int64_t>(story.Text.size());
    for (int32_t k = 0; k < spans; ++k) {
      // Starts are 1-based and a span must stay inside the text. For a text of 5 units, start 4
      // allows lengths 0 to 2, and start 6, just past the end, allows only 0.
      const int32_t start = Int("blue span start", 1, size + 1);
      const int32_t length = Int("blue span length", 0, size - start + 1);
      story.Blue.emplace_back(start, length);
    }
    if (Version >= 2) {
      story.Answer = Flag("answer mark");
    }
    return story;
  }

  HistoryRow ReadHistoryRow() {
    HistoryRow row;
    Values(row.Values);
    Switches(row.Visible);
    row.Location = AnyInt();
    // The two slot indexes are held to the sizes of the loaded quest, with 0 accepted as well;
    // location number and days may take any value.
    row.LocIndex = Int("history location index", 0, Limits.LocationCount);
    row.Path = Int("history path", 0, Limits.PathCount);
    row.Days = AnyInt();
    return row;
  }

  // One step back of the game G read so far: its story log and the history
  // rows it puts back lie within G's.
  StepBackRecord Step(const SavedGame& G) {
    const size_t StoryLogTexts = G.StoryLog.size();
    StepBackRecord step;
    step.Screen = Screen();
    // A step stores no log of its own: its size is a length within the game's log, which is why
    // G.StoryLog has to be read before the steps.
    if (step.Screen.StoryLogSize > StoryLogTexts) {
      Fail("step story log size " + std::to_string(step.Screen.StoryLogSize) + " is above its " +
           std::to_string(StoryLogTexts) + " texts");
    }
    const int32_t passes = Count("step pass count", INT32_MAX, 8);
    for (int32_t k = 0; k < passes; ++k) {
      const int32_t path = Int("step path", 1, Limits.PathCount);
      step.Passes.emplace_back(path, AnyInt());
    }
    // 12 bytes is the least an entry can take: location, next text and a text length of 0, at 4
    // bytes each.
    const int32_t texts = Count("step text count", INT32_MAX, 12);
    for (int32_t k = 0; k < texts; ++k) {
      StepBackRecord::LocationText text;
      text.Location = Int("step location", 1, Limits.LocationCount);
      text.NextText = Int("step next text", 1, LocationTexts);
      text.CurrentText = Wide("step location text length");
      step.Texts.push_back(std::move(text));
    }
    const int32_t rows = Count("step history row count", INT32_MAX, 4);
    for (int32_t k = 0; k < rows; ++k) {
      // HistoryRowsUsed is the index of the last row, so that row is allowed too. At -1 the range
      // 0..-1 is empty and a listed row is refused.
      const int32_t row = Int("step history row", 0, G.Screen.HistoryRowsUsed);
      step.HistoryRows.emplace_back(row, ReadHistoryRow());
    }
    return step;
  }

  GameScreen Screen() {
    GameScreen S;
    // Checked before the cast, as the accepted numbers have a gap from 2 to 5 that the range test
    // alone would let through.
    const int32_t phase = Int("game state", 1, 8);
    if (phase != 1 && phase != 6 && phase != 7 && phase != 8) {
      Fail("game state " + std::to_string(phase) + " is not 1, 6, 7 or 8");
    }
    S.Phase = static_cast<GamePhase>(phase);
    S.CurLocation = AnyInt();
    S.CurPath = Int("current path", 0, Limits.PathCount);
    S.AutoPath = Int("automatic path", 0, Limits.PathCount);
    S.Days = AnyInt();
    S.CriticalPar = Int("critical parameter", 0, 48);
    S.LastLocIndex = Int("last location index", 0, Limits.LocationCount);
    S.LastPathIndex = Int("last path index", 0, Limits.PathCount);
    S.TopHistoryRow = Int("history top", -1, LastHistoryRow);
    // The rows used must reach at least the top row: a top of 5 allows 5 to 498. The order
    // matters, since TopHistoryRow is the lower bound here.
    S.HistoryRowsUsed = Int("history rows used", S.TopHistoryRow, LastHistoryRow);
    S.Pending = static_cast<PendingKind>(Int("pending action", 0, 4));
    S.SelectedAnswer = Int("selected answer", -1, MaxAnswerLabels);
    S.HighlightedAnswer = Int("highlighted answer", -1, MaxAnswerLabels);
    S.NeedContinue = Flag("continue flag");
    S.Proceeded = Flag("proceeded flag");
    S.UndoButtonEnabled = Flag("undo button flag");
    S.GameOver = Flag("game over flag");
    S.StoryColoured = Flag("story colour flag");
    Values(S.ParValues);
    Values(S.PathBefore);
    Switches(S.ParVisible);
    S.CriticalText = Wide("critical text length");
    S.ComposedStory = Wide("display text length");
    S.Story = Story("story text length");
    S.Panel = Narrow("panel length");
    // An answer takes at least 9 bytes: the path, the caption length and the enabled flag.
    const int32_t answers = Count("answer count", MaxAnswerLabels, 9);
    for (int32_t k = 0; k < answers; ++k) {
      ShownAnswer answer;
      answer.PathIndex = Int("answer path", -1, Limits.PathCount);
      answer.Caption = Narrow("answer caption length");
      answer.Enabled = Flag("answer enabled flag");
      S.Answers.push_back(std::move(answer));
    }
    // Slot 0 is not in the file and is set here so that it does not depend on what GameScreen
    // starts with.
    S.AnswerPath[0] = 0;
    for (int32_t k = 1; k <= AnswerSlots; ++k) {
      S.AnswerPath[k] = Int("answer slot path", -1, Limits.PathCount);
    }
    // Can be checked only for its sign here, because the log comes later in the file; Game and
    // Step compare it with the number of texts.
    S.StoryLogSize = static_cast<size_t>(Int("story log size", 0, INT32_MAX));
    return S;
  }

  SavedGame Game() {
    SavedGame G;
    if (Version >= 2) {
      G.QuestName = Wide("quest name length");
    }
    G.RandomState = static_cast<uint32_t>(AnyInt());
    G.Ranger = Wide("player name length");
    G.QuestDescription = Wide("description length");
    G.Screen = Screen();
    // Low and high bound are equal, so a count other than the loaded quest's is an error. The
    // vectors get one element more, because slots start at 1.
    const int32_t locations = Int("location count", Limits.LocationCount, Limits.LocationCount);
    G.NextText.assign(static_cast<size_t>(locations) + 1, 1);
    G.CurrentText.assign(static_cast<size_t>(locations) + 1, std::u16string());
    for (int32_t i = 1; i <= locations; ++i) {
      G.NextText[i] = Int("next text", 1, LocationTexts);
      G.CurrentText[i] = Wide("location text length");
    }
    const int32_t paths = Int("path count", Limits.PathCount, Limits.PathCount);
    G.Passes.assign(static_cast<size_t>(paths) + 1, 0);
    for (int32_t j = 1; j <= paths; ++j) {
      G.Passes[j] = AnyInt();
    }
    // The count has to agree with the screen read above: HistoryRowsUsed 4 means 5 rows, 0 to 4,
    // and -1 means none.
    const int32_t rows =
        Int("history row count", G.Screen.HistoryRowsUsed + 1, G.Screen.HistoryRowsUsed + 1);
    for (int32_t r = 0; r < rows; ++r) {
      G.HistoryRows.push_back(ReadHistoryRow());
    }
    // An entry takes at least a text length and a span count, 8 bytes, plus the answer byte from
    // version 2 on.
    const int32_t entries = Count("story log count", INT32_MAX, Version >= 2 ? 9 : 8);
    for (int32_t k = 0; k < entries; ++k) {
      G.StoryLog.push_back(Story("story log text length"));
    }
    if (G.Screen.StoryLogSize > G.StoryLog.size()) {
      Fail("story log size " + std::to_string(G.Screen.StoryLogSize) + " is above its " +
           std::to_string(G.StoryLog.size()) + " texts");
    }
    if (Version >= 2) {
      // SmallestStep comes to 730 bytes, so with 7300 bytes left a count of 11 is refused before a
      // single step is read.
      const int32_t steps = Count("step back count", INT32_MAX, SmallestStep);
      for (int32_t k = 0; k < steps; ++k) {
        G.Steps.push_back(Step(G));
      }
    }
    // Bytes left over mean that the payload does not have the layout just read, even though every
    // value passed its own check.
    if (F.Remaining() != 0) {
      Fail(std::to_string(F.Remaining()) + " bytes after the end of the game");
    }
    return G;
  }

private:
  const std::string& Name;
  QuestReader& F;
  const SaveLimits& Limits;
  int32_t Version;
};

// Built byte by byte, lowest first, so the result does not depend on the byte order of the
// machine. The caller must make sure that At + 3 is inside Bytes.
uint32_t ReadUInt32(const std::vector<uint8_t>& Bytes, size_t At) {
  return uint32_t(Bytes[At]) | uint32_t(Bytes[At + 1]) << 8 | uint32_t(Bytes[At + 2]) << 16 |
         uint32_t(Bytes[At + 3]) << 24;
}

uint64_t ReadUInt64(const std::vector<uint8_t>& Bytes, size_t At) {
  return uint64_t(ReadUInt32(Bytes, At)) | uint64_t(ReadUInt32(Bytes, At + 4)) << 32;
}

} // namespace

// 64-bit FNV-1a: the multiplication wraps, and the order of the bytes matters. Changing either
// constant would make existing saves fail their checksum.
uint64_t Fingerprint(const std::vector<uint8_t>& Bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t byte : Bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string FingerprintText(uint64_t Value) {
  // 16 hex digits and the closing zero. Leading zeros are kept, so 255 gives 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Value));
  return text;
}

std::vector<uint8_t> EncodeSavedGame(const SavedGame& G, uint64_t QuestFingerprint,
                                     int32_t Version) {
  // The payload is built in a stream of its own, because its length and checksum stand in front of
  // it in the file.
  QuestWriterStream F;
  if (Version >= 2) {
    WriteWide(F, G.QuestName);
  }
  F.WriteInt32(static_cast<int32_t>(G.RandomState));
  WriteWide(F, G.Ranger);
  WriteWide(F, G.QuestDescription);
  WriteScreen(F, G.Screen, Version);
  // The shorter vector sets the count, so neither is read past its end. One is taken off for the
  // unused slot 0, and two empty vectors give 0 rather than -1.
  const size_t locationSlots = std::min(G.NextText.size(), G.CurrentText.size());
  const int32_t locations = locationSlots == 0 ? 0 : static_cast<int32_t>(locationSlots) - 1;
  F.WriteInt32(locations);
  for (int32_t i = 1; i <= locations; ++i) {
    F.WriteInt32(G.NextText[i]);
    WriteWide(F, G.CurrentText[i]);
  }
  const int32_t paths = G.Passes.empty() ? 0 : static_cast<int32_t>(G.Passes.size()) - 1;
  F.WriteInt32(paths);
  for (int32_t j = 1; j <= paths; ++j) {
    F.WriteInt32(G.Passes[j]);
  }
  // Written as it stands, but the reader accepts only HistoryRowsUsed + 1 rows, so the caller must
  // keep the two in step.
  F.WriteInt32(static_cast<int32_t>(G.HistoryRows.size()));
  for (const HistoryRow& row : G.HistoryRows) {
    WriteHistoryRow(F, row);
  }
  F.WriteInt32(static_cast<int32_t>(G.StoryLog.size()));
  for (const StoryText& entry : G.StoryLog) {
    WriteStory(F, entry, Version);
  }
  if (Version >= 2) {
    F.WriteInt32(static_cast<int32_t>(G.Steps.size()));
    for (const StepBackRecord& step : G.Steps) {
      WriteStepBack(F, step);
    }
  }

  const std::vector<uint8_t>& payload = F.Data();
  QuestWriterStream file;
  file.WriteBytes(Signature, sizeof Signature);
  file.WriteInt32(Version);
  WriteUInt64(file, QuestFingerprint);
  file.WriteInt32(static_cast<int32_t>(payload.size()));
  WriteUInt64(file, Fingerprint(payload));
  file.WriteBytes(payload.data(), payload.size());
  return file.Data();
}

SavedGame DecodeSavedGame(const std::string& FileName, const std::vector<uint8_t>& Bytes,
                          const SaveLimits& Limits) {
  // The signature is tested before the header size, so a short file of another kind is reported as
  // not a saved game instead of a corrupt one.
  if (Bytes.size() < sizeof Signature ||
      std::memcmp(Bytes.data(), Signature, sizeof Signature) != 0) {
    throw ESaveFileError(FileName + " is not a saved game", "это не сохранённая игра");
  }
  if (Bytes.size() < HeaderSize) {
    throw ESaveFileError("Corrupt save file " + FileName + ": the header ends after " +
                         std::to_string(Bytes.size()) + " bytes");
  }
  // The fixed offsets may be read because the header is known to be complete. A number of 2^31 or
  // more turns negative in the cast and fails the lower bound.
  const int32_t version = static_cast<int32_t>(ReadUInt32(Bytes, 8));
  if (version < 1 || version > SaveFormatVersion) {
    throw ESaveFileError("Save file " + FileName + " has version " + std::to_string(version) +
                             "; this player reads versions 1 to " +
                             std::to_string(SaveFormatVersion),
                         "она записана более новой версией программы");
  }
  const uint64_t quest = ReadUInt64(Bytes, 12);
  const uint64_t length = ReadUInt32(Bytes, 20);
  const uint64_t checksum = ReadUInt64(Bytes, 24);
  // The length must match exactly, so a truncated file and one with bytes appended are both
  // refused. The subtraction cannot wrap after the header check above.
  if (length != Bytes.size() - HeaderSize) {
    throw ESaveFileError("Corrupt save file " + FileName + ": the game should take " +
                         std::to_string(length) + " bytes, the file holds " +
                         std::to_string(Bytes.size() - HeaderSize));
  }
  std::vector<uint8_t> payload(Bytes.begin() + HeaderSize, Bytes.end());
  if (Fingerprint(payload) != checksum) {
    throw ESaveFileError("Corrupt save file " + FileName + ": checksum mismatch");
  }
  // Tested before the payload is decoded: with another quest's limits the location and path counts
  // would not fit, and a sound file would be reported as corrupt.
  if (quest != Limits.QuestFingerprint) {
    // Only the name of the quest it was made for means something to the
    // player; a file of the first layout does not hold it.
    std::u16string owner;
    if (version >= 2) {
      try {
        QuestReader reader(FileName, payload);
        // The quest name is the first field of a version 2 payload. A negative length is read as
        // 0, and a failed read leaves the name empty, so the message about the wrong quest still
        // goes out, just without it.
        owner = reader.ReadWideUnits(static_cast<size_t>(std::max(reader.ReadInt32(), 0)));
      } catch (const EInOutError&) {
        owner.clear();
      }
    }
    const std::string name = WideToAnsi(owner);
    throw ESaveFileError("Save file " + FileName + " is for the wrong quest" +
                             (name.empty() ? std::string() : ": it was made for " + name),
                         name.empty() ? "она сохранена в другом квесте"
                                      : "она сохранена в другом квесте, «" + name + "»");
  }
  QuestReader reader(FileName, std::move(payload));
  SaveReader save(FileName, reader, Limits, version);
  try {
    return save.Game();
  } catch (const ESaveFileError&) {
    // This handler stands ahead of the general one so that an error raised by SaveReader keeps its
    // offset and wording.
    throw;
  } catch (const EInOutError& error) {
    // Read errors from the stream itself become ESaveFileError, so the caller sees a damaged
    // payload as one kind of error.
    throw ESaveFileError("Corrupt save file: " + error.Message());
  }
}
