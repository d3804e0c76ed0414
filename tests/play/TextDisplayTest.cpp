// Text substitution, colour marks and the story box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "play/PlayHarness.h"
#include "play/TextScan.h"

using ::testing::ElementsAre;

namespace {

// A started game whose values and tags the tests set directly.
class TextDisplay : public ::testing::Test {
protected:
  void SetUp() override {
    QuestBuilder q;
    q.Start(1, u"Старт");
    q.Game().ToStar.Text = u"Альфа";
    q.Game().Money.Text = u"  ";
    h.Load(q);
    h.Start("Иван");
    h.Game().ParValues[1] = 2;
    h.Game().ParValues[2] = 7;
    h.Game().ParValues[3] = -5;
    h.Game().ParValues[5] = 1;
  }
  std::string Fix(const std::u16string& text, bool colour) {
    return WideToAnsi(h.Rules().SubstituteValues(text, colour));
  }
  PlayHarness h;
};

} // namespace

TEST(TextHelpers, StringReplaceVx) {
  struct Case {
    std::u16string Source, Find, Replacement, Expected;
  };
  const Case cases[] = {
      {u"aaa", u"aa", u"b", u"ba"},           // no overlap
      {u"abab", u"ab", u"abab", u"abababab"}, // no rescan
      {u"a-b-c", u"-", u"", u"abc"},
      {u"ab", u"abc", u"x", u"ab"},
      {u"ab", u"", u"x", u"ab"},
      {u"", u"a", u"x", u""},
      {u"xyz", u"xyz", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringReplaceVx(c.Source, c.Find, c.Replacement), c.Expected);
  }
}

// The wide scans read eight units at a time: a hit in any lane, in the
// tail after the last whole block, or at the start position, and none past
// the end, must be found exactly where the one-unit search finds it.
TEST(TextHelpers, ScansFindWhatTheStandardSearchFinds) {
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (const char16_t unit : {u'<', u'{', u'['}) {
        std::u16string text(length, u'я');
        if (at < length) {
          text[at] = unit;
        }
        if (at + 1 < length) {
          text[at + 1] = u'p';
        }
        for (size_t from = 0; from <= length + 1; ++from) {
          const size_t expected = std::min(text.find(u'<', from),
                                           std::min(text.find(u'{', from), text.find(u'[', from)));
          EXPECT_EQ(FindAnyOf(text, from, u'<', u'{', u'['), expected)
              << length << " " << at << " " << from;
          EXPECT_EQ(FindUnit(text, unit, from), text.find(unit, from));
          EXPECT_EQ(FindReference(text, from), text.find(u"[p", from));
        }
      }
    }
  }
  // Marks are removed as replacing them by nothing removes them: pieces
  // around a removed mark do not form a new one.
  for (const std::u16string text : {u"", u"<clr>", u"a<clr>b<clr>", u"<cl<clr>r>",
                                    u"<clr<clrEnd>End>", u"<clr><clr>x", u"<clrEnd>"}) {
    for (const std::u16string mark : {u"<clr>", u"<clrEnd>"}) {
      std::u16string erased = text;
      EraseEvery(erased, mark);
      EXPECT_EQ(erased, StringReplaceVx(text, mark, u"")) << WideToAnsi(text);
    }
  }
  EXPECT_TRUE(SameUnits(u"Ответ", u"Ответ"));
  EXPECT_FALSE(SameUnits(u"Ответ", u"Ответы"));
  EXPECT_FALSE(SameUnits(u"Ответ 1", u"Ответ 2"));
}

TEST(TextHelpers, StringStartsFrom) {
  EXPECT_TRUE(StringStartsFrom(u"<clr>x", 1, u"<clr>"));
  EXPECT_FALSE(StringStartsFrom(u"<clr", 1, u"<clr>"));
  EXPECT_TRUE(StringStartsFrom(u"ab", 2, u""));
  EXPECT_FALSE(StringStartsFrom(u"ab", 3, u""));
  EXPECT_TRUE(StringStartsFrom(u"abc", 2, u"bc"));
}

TEST_F(TextDisplay, Substitutions) {
  struct Case {
    std::u16string Text;
    bool Colour;
    std::string Expected;
  };
  const Case cases[] = {
      {u"{[p2]*10}", true, "<clr>70<clrEnd>"},
      {u"{[p2]*10}", false, "70"},
      {u"a{}b", false, "ab"},
      {u"x{1+", false, "x1"}, // no closing brace: the rest is the item (1 + 0)
      {u"x{1+2", false, "x3"},
      {u"{x}", false, "{x"}, // rejected formula: kept without its closing brace
      {u"[p3] [p49]", false, "-5 [p49]"},
      {u"[p3]", true, "<clr>-5<clrEnd>"},
      // References are replaced parameter after parameter: a value can
      // complete a later reference, but never an earlier one or a coloured one.
      {u"[p[p1]]", false, "7"},    // p1 = 2 gives [p2], replaced after it
      {u"[p1[p1]]", false, "0"},   // [p12], and p12 is 0
      {u"[p[p5]]", false, "[p1]"}, // p5 = 1 gives [p1], replaced before it
      {u"[p[p3]]", false, "[p-5]"},
      {u"[p[p1]]", true, "[p<clr>2<clrEnd>]"},
      {u"[p0] [p01] [p2] [p2", false, "[p0] [p01] 7 [p2"},
      {u"{[p2]}", false, "7"}, // a bare reference is still a formula
      {u"a<br><br>b", false, "a\r\n\r\nb"},
      {u"<ToStar>, <Ranger>, <Money>.", true,
       "<clr>Альфа<clrEnd>, <clr>Иван<clrEnd>, <clr><clrEnd>."},
      {u"<CurDate>", false, "1 января 3000 г."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fix(c.Text, c.Colour), c.Expected) << WideToAnsi(c.Text);
  }
}

// Tags are replaced kind after kind (in the order ToStar, Parsec, Artefact,
// ToPlanet, Date, Money, FromPlanet, FromStar, Ranger), so a value or a
// stray "<" can make a tag that a later kind then replaces.
TEST_F(TextDisplay, TagsFormedByValuesAreReplacedOnlyByLaterKinds) {
  struct Case {
    std::u16string ToStar, Ranger, Text;
    std::string Expected;
  };
  const Case cases[] = {
      {u"<Ranger>", u"Иван", u"<ToStar>!", "Иван!"},      // Ranger comes later
      {u"Альфа", u"<ToStar>", u"<Ranger>!", "<ToStar>!"}, // ToStar came before
      {u"ney>", u"Иван", u"<Mo<ToStar> <br>", " \r\n"},   // "<Money>", and Money is blank
      {u"Альфа", u"Иван", u"a < b <ToStar>", "a < b Альфа"},
  };
  for (const Case& c : cases) {
    const_cast<Quest&>(h.Form->LoadedQuest()).ToStar.Text = c.ToStar;
    h.Game().Ranger = c.Ranger;
    EXPECT_EQ(Fix(c.Text, false), c.Expected) << WideToAnsi(c.Text);
  }
}

TEST_F(TextDisplay, QuestDescriptionGetsTagsOnly) {
  EXPECT_EQ(WideToAnsi(h.Rules().SubstituteTags(u"<ToStar><br>{1} [p2]", true)),
            "<clr>Альфа<clrEnd>\r\n{1} [p2]");
}

TEST_F(TextDisplay, ColourSpansBecomeBlueRangesOfThePlainText) {
  struct Case {
    std::u16string Text;
    std::string Plain;
    std::vector<std::pair<int, int>> Blue;
  };
  const Case cases[] = {
      {u"a<clr>b<clrEnd>c<clrEnd>", "abc<clrEnd>", {{2, 1}}},
      {u"<clr>x<clr>y", "x<clr>y", {{1, 7}}}, // runs to the end; inner mark is text
      {u"<clr><clrEnd>z<clr>w<clrEnd>", "zw", {{1, 0}, {2, 1}}},
      {u"plain", "plain", {}},
  };
  for (const Case& c : cases) {
    h.Rules().ComposeText(c.Text);
    h.Rules().RenderText();
    EXPECT_EQ(h.TextUtf8(), c.Plain);
    EXPECT_EQ(h.Blue(), c.Blue) << c.Plain;
  }
}

TEST_F(TextDisplay, ManyColourSpansAreAllKept) {
  std::u16string text;
  for (int k = 0; k < 200; ++k) {
    text += u"<clr>x<clrEnd>-";
  }
  h.Rules().ComposeText(text);
  h.Rules().RenderText();
  ASSERT_EQ(h.Blue().size(), 200u);
  EXPECT_EQ(h.Blue().back(), std::pair(399, 1));
}

TEST_F(TextDisplay, OnlyANewDifferentTextArmsTheWait) {
  h.Rules().ComposeText(u"Старт");
  EXPECT_FALSE(h.Form->Game().NeedContinue);
  h.Rules().ComposeText(u"");
  EXPECT_FALSE(h.Form->Game().NeedContinue);
  h.Rules().ComposeText(u"Другое");
  EXPECT_TRUE(h.Form->Game().NeedContinue);
}

TEST_F(TextDisplay, ContinueWaitOffersOnlyContinue) {
  h.Game().NeedContinue = true;
  EXPECT_TRUE(h.Rules().ShowText(u"  Новый текст  ", WaitingStep::CriticalSuccess));
  EXPECT_THAT(h.Answers(), ElementsAre("- Далее"));
  EXPECT_NE(h.TextUtf8(), "Новый текст");
  h.Click(1);
  EXPECT_TRUE(h.Form->Game().Proceeded);
  EXPECT_EQ(h.TextUtf8(), "Новый текст");
}
