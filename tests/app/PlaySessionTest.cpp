// The session's decisions between commands, without a window or a page:
// what the autosave does after each step, and a load that fails.
#include <gtest/gtest.h>

#include "app/CrossroadsQuest.h"
#include "session/PlaySession.h"
#include "support/Exception.h"

namespace {

using Kind = AutosaveStep::Kind;

// A quest with a way to go on and a way to lose.
QuestBuilder CliffQuest() {
  QuestBuilder q = CrossroadsQuest();
  q.Fail(4, u"Вы сорвались.");
  q.AddPath(3, 4, u"Прыгнуть");
  return q;
}

void Load(PlaySession& Session, const QuestBuilder& Quest) {
  Session.LoadQuest("quests/cliff.qm", Quest.Bytes());
  GameEvents events;
  ASSERT_TRUE(Session.FindStart(events));
}

void Start(PlaySession& Session) {
  Session.PrepareStart();
  Session.BeginGame("Путник");
  GameEvents events;
  Session.StartGame(events);
  ASSERT_FALSE(Session.StartWaiting());
}

// Answer K, then "Далее" until the turn is over: the autosave's step.
AutosaveStep Answer(PlaySession& Session, int32_t K) {
  GameEvents events;
  Session.ClickAnswer(K, events);
  AutosaveStep step = Session.FinishAnswer(false);
  while (Session.Game().WaitingForContinue()) {
    EXPECT_EQ(step, AutosaveStep{});
    Session.ClickAnswer(1, events);
    step = Session.FinishAnswer(false);
  }
  return step;
}

int32_t AnswerNamed(const PlaySession& Session, const std::string& Caption) {
  for (int32_t k = 1; k <= Session.Game().AnswerCount; ++k) {
    if (Session.Game().Answers[k].Caption.find(Caption) != std::string::npos) {
      return k;
    }
  }
  ADD_FAILURE() << "no answer " << Caption;
  return 1;
}

// The empty quest a session begins with takes its texts from the messages.
class PlaySessionTest : public testing::Test {
protected:
  PlaySessionTest() { EnsureMessageTexts(); }
};

} // namespace

TEST_F(PlaySessionTest, TheAutosaveKeepsTheGameGivenUpUntilTheNewOnesFirstAnswer) {
  PlaySession session(7);
  Load(session, CliffQuest());
  EXPECT_EQ(session.QuestFileName(), "cliff.qm");
  Start(session);
  EXPECT_EQ(session.FinishStart(), (AutosaveStep{Kind::Save, true}));
  EXPECT_EQ(session.OnClose(), (AutosaveStep{Kind::Save, true}));

  // "Налево" waits for "Далее"; nothing is saved in the middle of a turn.
  EXPECT_EQ(Answer(session, AnswerNamed(session, "Налево")), (AutosaveStep{Kind::Save}));
  EXPECT_EQ(session.OnClose(), (AutosaveStep{Kind::Save}));

  // A new game is again not worth more than the one given up.
  Start(session);
  EXPECT_EQ(session.FinishStart(), (AutosaveStep{Kind::Save, true}));
  EXPECT_EQ(Answer(session, AnswerNamed(session, "Направо")), (AutosaveStep{Kind::Save}));
  session.StepBack();
  EXPECT_EQ(session.AfterTurn(), (AutosaveStep{Kind::Save}));

  EXPECT_EQ(Answer(session, AnswerNamed(session, "Направо")), (AutosaveStep{Kind::Save}));
  // The failure is told with an answer of its own; only past it is the game over.
  EXPECT_EQ(Answer(session, AnswerNamed(session, "Прыгнуть")), (AutosaveStep{Kind::Save}));
  EXPECT_EQ(Answer(session, 1), (AutosaveStep{Kind::Remove}));
  EXPECT_TRUE(session.Game().GameOver);
  EXPECT_EQ(session.OnClose(), AutosaveStep{});
}

TEST_F(PlaySessionTest, NothingIsSavedOrRestoredBeforeAGameAndABrokenFileChangesNothing) {
  PlaySession session(7);
  EXPECT_FALSE(session.CanRestore());
  EXPECT_THROW(session.SaveBytes(), Exception);
  EXPECT_EQ(session.OnClose(), AutosaveStep{});

  Load(session, CliffQuest());
  const uint64_t fingerprint = session.QuestFingerprint();
  EXPECT_TRUE(session.CanRestore());
  EXPECT_THROW(session.SaveBytes(), Exception);
  Start(session);
  session.FinishStart();
  const std::vector<uint8_t> saved = session.SaveBytes();

  std::vector<uint8_t> broken = CliffQuest().Bytes();
  broken.resize(broken.size() / 2);
  EXPECT_THROW(session.LoadQuest("broken.qm", broken), std::exception);
  EXPECT_EQ(session.QuestFingerprint(), fingerprint);
  EXPECT_EQ(session.QuestFileName(), "cliff.qm");
  EXPECT_TRUE(session.CanStart());
  EXPECT_EQ(session.SaveBytes(), saved);
}
