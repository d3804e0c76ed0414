#include <gtest/gtest.h>

#include "support/CodePage.h"

TEST(CodePage, RoundTripsRussianAndAstralText) {
  const std::string text = "Далее \xF0\x9F\x98\x80 ok";
  const std::u16string wide = AnsiToWide(text);
  EXPECT_EQ(wide.substr(0, 5), u"Далее");
  EXPECT_EQ(WideToAnsi(wide), text);
}

TEST(CodePage, BrokenInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                           // not a lead byte
      {"\xD0", u"\uFFFD"},                     // truncated sequence
      {"\xC0\x80", u"\uFFFD\uFFFD"},           // overlong NUL
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToWide(c.in), c.out);
  }
  EXPECT_EQ(WideToAnsi(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}
