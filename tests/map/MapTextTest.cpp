// Quest texts made into map labels: one short line of valid UTF-8 that XML
// can hold, then escaped and broken into lines.
#include <gtest/gtest.h>

#include <string>

#include "map/MapText.h"
#include "support/CodePage.h"

namespace {

TEST(ShortMapText, CleansAndCutsTexts) {
  struct Case {
    std::u16string Text;
    size_t Length;
    std::string Expected;
  };
  const Case cases[] = {
      {u"\r\n  Начало  пути \r\n", 40, "Начало пути"},
      {u"а\x01\x1b[0m\tб\x7f\x85в\x2028г", 40, "а [0m б в г"},
      {u"половина \xd800 пары \xdc00\xd800", 40,
       "половина \xEF\xBF\xBD пары \xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"не символы \xfffe\xffff", 40, "не символы \xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"пара 🙂 цела", 40, "пара 🙂 цела"},
      {u"ровно десять", 12, "ровно десять"},
      // Cut at the end of a word where that keeps two thirds, else inside it.
      {u"один два три четыре", 16, "один два три…"},
      {u"одинокоеслово и ещё", 10, "одинокоес…"},
      {u"абв", 1, "…"},
      {u"", 10, ""},
      {u" \r\n\t ", 10, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortMapText(c.Text, c.Length), c.Expected) << WideToAnsi(c.Text);
  }
}

TEST(ShortMapText, ReadsOnlyTheStartOfAHugeText) {
  const std::u16string huge = u"Начало " + std::u16string(20'000'000, u'щ');
  const std::string cut = ShortMapText(huge, 30);
  EXPECT_EQ(
      cut, "Начало " + [] {
        std::string s;
        for (int i = 0; i < 22; ++i) {
          s += "щ";
        }
        return s;
      }() + "…");
}

TEST(HtmlLabelLines, EscapesAndWrapsAtSpaces) {
  struct Case {
    std::string Text;
    size_t Width;
    std::string Expected;
  };
  const Case cases[] = {
      {"a <b> & \"c\" \\G", 40, "a &lt;b&gt; &amp; &quot;c&quot; \\\\G"},
      {"раз два три", 7, "раз два<br/>три"},
      {"раз два три", 3, "раз<br/>два<br/>три"},
      // A word longer than a line is split between whole characters.
      {"ЩЩЩЩЩ", 2, "ЩЩ<br/>ЩЩ<br/>Щ"},
      {"a ЩЩЩЩ b", 2, "a<br/>ЩЩ<br/>ЩЩ<br/>b"},
      {"&&&&", 2, "&amp;&amp;<br/>&amp;&amp;"},
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HtmlLabelLines(c.Text, c.Width), c.Expected) << c.Text;
  }
}

} // namespace
