#pragma once
// Builds small quests in C++ for tests: a model filled through a few calls,
// written with the quest writer in any version and read back as the player
// reads it. Texts are stored as given; a text read from a file starts with a
// line break, so compare trimmed texts or use ReadText.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSystem.h"

#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "quest/QuestWriter.h"
#include "support/MessageText.h"

// Fills MessageTexts from the messages_cfg.txt beside the test programs, once.
inline void EnsureMessageTexts() {
  static const bool loaded = [] {
    LoadMessageTextsFrom(std::string(ROZEZ_BIN_DIR) + "/messages_cfg.txt");
    return true;
  }();
  (void)loaded;
}

// A text as the reader builds it from one chunk.
inline std::u16string ReadText(const std::u16string& Text) {
  return u"\r\n" + Text;
}

class QuestBuilder {
public:
  QuestBuilder() {
    EnsureMessageTexts();
    Model = std::make_unique<Quest>();
  }

  Quest& Game() { return *Model; }

  // Parameter N made active with these bounds and start value; its start
  // range is the single start value.
  Parameter& ActivateParameter(int32_t N, int32_t Min, int32_t Max, int32_t Start,
                               const std::u16string& ViewText = u"<>") {
    Parameter& p = Model->Parameters[N];
    p.Active = 1;
    p.Min = Min;
    p.Max = Max;
    p.StartValue = Start;
    p.ViewText.Text = ViewText;
    p.ViewStringCount = 1;
    p.ViewStrings[1].From = Min;
    p.ViewStrings[1].To = Max;
    p.ViewStrings[1].Text.Text = ViewText;
    p.StartRange.Clear();
    p.StartRange.AddInterval(Start, Start);
    return p;
  }

  // Appends a location numbered Number with Text in slot 1.
  Location& AddLocation(int32_t Number, const std::u16string& Text = u"") {
    const int32_t slot = ++Model->LocationCount;
    if (!Model->Locations[slot]) {
      Model->Locations[slot] = std::make_unique<Location>();
    }
    Location& loc = *Model->Locations[slot];
    loc.Clear();
    loc.Number = Number;
    loc.Texts[1].Text = Text;
    return loc;
  }
  Location& Start(int32_t Number, const std::u16string& Text = u"") {
    Location& loc = AddLocation(Number, Text);
    loc.IsStart = 1;
    return loc;
  }
  Location& Success(int32_t Number, const std::u16string& Text = u"") {
    Location& loc = AddLocation(Number, Text);
    loc.IsSuccess = 1;
    return loc;
  }
  Location& Fail(int32_t Number, const std::u16string& Text = u"") {
    Location& loc = AddLocation(Number, Text);
    loc.IsFail = 1;
    return loc;
  }

  // Appends a path From -> To (location numbers), numbered by its slot.
  Path& AddPath(int32_t From, int32_t To, const std::u16string& Answer,
                const std::u16string& Result = u"") {
    const int32_t slot = ++Model->PathCount;
    if (!Model->Paths[slot]) {
      Model->Paths[slot] = std::make_unique<Path>();
    }
    Path& path = *Model->Paths[slot];
    path.Clear();
    path.Number = slot;
    path.FromLocation = From;
    path.ToLocation = To;
    path.AnswerText.Text = Answer;
    path.ResultText.Text = Result;
    return path;
  }

  std::vector<uint8_t> Bytes(int32_t Version = NewestQuestVersion) const {
    return WriteQuest(*Model, Version);
  }

  // The quest written as Version and loaded back, as the player loads it.
  std::unique_ptr<Quest> Reload(int32_t Version = NewestQuestVersion) const {
    auto loaded = std::make_unique<Quest>();
    QuestReader reader("built.qm", Bytes(Version));
    loaded->LoadFromReader(reader);
    return loaded;
  }

  // Writes the quest as a file in the temporary folder, under a name of
  // this process so that test programs running side by side never share
  // one; returns its path.
  std::string Save(const std::string& Name, int32_t Version = NewestQuestVersion) const {
    const std::string path = (std::filesystem::temp_directory_path() /
                              (std::to_string(TestSystem::ProcessId()) + "-" + Name))
                                 .string();
    SaveQuestToFile(*Model, path, Version);
    TestSystem::RemoveAtExit(path);
    return path;
  }

private:
  std::unique_ptr<Quest> Model;
};
