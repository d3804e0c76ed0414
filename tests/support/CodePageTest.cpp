/*
 * Checks the conversions between 8-bit and UTF-16 text. AnsiToWide and WideToAnsi work in UTF-8
 * here and replace broken input instead of failing, IsValidUtf8 tells UTF-8 from other 8-bit text,
 * and Windows1251ToWide decodes the Russian Windows code page.
 */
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
  // A broken sequence is not replaced as a whole: C0 80 gives two marks and ED A0 80 three, one
  // for each byte.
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

TEST(CodePage, ValidUtf8IsToldFromOtherEightBitText) {
  struct Row {
    const char* Bytes;
    bool Valid;
  };
  // U+FFFD is itself valid text, so converting and then looking for that character would not be a
  // correct test of validity.
  for (const Row& row : {Row{"", true}, Row{"plain ASCII", true}, Row{"Смельчак", true},
                         Row{"\xEF\xBF\xBD", true},      // U+FFFD itself
                         Row{"\xF0\x9F\x98\x80", true},  // beyond 16 bits
                         Row{"\xD1\xEC\xE5\xEB", false}, // Windows-1251 "Смел"
                         Row{"\xC0\xAF", false},         // overlong "/"
                         Row{"\xED\xA0\x80", false},     // a surrogate
                         Row{"\xD0", false},             // cut short
                         Row{"ok\xFF", false}}) {
    EXPECT_EQ(IsValidUtf8(row.Bytes), row.Valid) << row.Bytes;
  }
}

TEST(CodePage, Windows1251CoversTheRussianAlphabetAndItsPunctuation) {
  std::string upper, lower;
  // Capitals fill C0 to DF and each small letter lies 0x20 higher. Ё and ё are outside these runs,
  // at A8 and B8, and are checked apart below.
  for (int byte = 0xC0; byte < 0xE0; ++byte) {
    upper += static_cast<char>(byte);
    lower += static_cast<char>(byte + 0x20);
  }
  EXPECT_EQ(Windows1251ToWide(upper), u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  EXPECT_EQ(Windows1251ToWide(lower), u"абвгдежзийклмнопрстуфхцчшщъыьэюя");
  EXPECT_EQ(Windows1251ToWide("\xA8\xB8\xB9\xAB\xBB\x97\x85 a=1"), u"Ёё№«»—… a=1");
  EXPECT_EQ(Windows1251ToWide("\x98"), u"\uFFFD"); // the one byte without a character
}
