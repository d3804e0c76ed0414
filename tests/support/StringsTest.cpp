/*
 * Pins down how UTF-16 text is split into fields at separator characters, and how comments and
 * outer blanks are cut from a line. The functions under test are called independently with literal
 * input, mostly from tables. Field numbers count from 0, while character positions count from 1.
 */
#include <gtest/gtest.h>

#include "SupportTestUtil.h"
#include "support/Strings.h"

TEST(StringsTest, FieldCountAndPositions) {
  struct Case {
    std::u16string s;
    std::u16string seps;
    int32_t count;
  };
  const Case counts[] = {
      {u"", u"=", 0},   {u"x", u"=", 1},    {u"a=b=c", u"=", 3}, {u"a=b;c", u"=;", 3},
      {u"==", u"=", 3}, {u"a=b", u"==", 2}, // a separator listed twice still counts once
  };
  for (const Case& c : counts) {
    EXPECT_EQ(FieldCount(c.s, c.seps), c.count) << std::string(c.s.begin(), c.s.end());
  }

  // The second field of "a=b" is number 1 and starts at position 3. A negative number counts as 0,
  // and an empty last field starts one past the end: 6 for the five characters of "ab=c=".
  EXPECT_EQ(FieldStart(u"a=b", 0, u"="), 1);
  EXPECT_EQ(FieldStart(u"a=b", -3, u"="), 1);
  EXPECT_EQ(FieldStart(u"a=b", 1, u"="), 3);
  EXPECT_EQ(FieldStart(u"a=b", 1, u"=="), 3);
  EXPECT_EQ(FieldStart(u"ab=c=", 2, u"="), 6);

  EXPECT_EQ(FieldLength(u"ab=cd", 1, u"="), 2);
  EXPECT_EQ(FieldLength(u"ab=cd", 4, u"="), 2);
  EXPECT_EQ(FieldLength(u"ab=", 4, u"="), 0);
}

TEST(StringsTest, FieldsAndFieldRanges) {
  struct Case {
    std::u16string s;
    int32_t from, to; // from < 0: a single field "to"
    std::u16string expected;
  };
  const Case cases[] = {
      {u"a=b=c", -1, 1, u"b"},       {u"a=b=c", -1, 0, u"a"},  {u"a=b=c", -1, 2, u"c"},
      {u"a==b", -1, 1, u""},         {u"a=", -1, 1, u""},      {u"x", -1, 0, u"x"},
      {u"a=b=c", 1, 2, u"b=c"},      {u"a=b=c", 0, 1, u"a=b"}, {u"a=b=c", 1, 1, u"b"},
      {u"Имя=Ранг", -1, 1, u"Ранг"},
  };
  for (const Case& c : cases) {
    const std::u16string got =
        c.from < 0 ? FieldAt(c.s, c.to, u"=") : FieldSpan(c.s, c.from, c.to, u"=");
    EXPECT_EQ(got, c.expected) << c.from << ".." << c.to;
  }
}

TEST(StringsTest, MissingFieldRaisesWithTheSeparatorsStillMissing) {
  // np is the field number asked for less the separators found: field 3 of "a=b" gives 3 - 1 = 2.
  // For a span the upper number counts, so 0..4 over one separator gives 3.
  EXPECT_EQ(ErrorOf([] { FieldStart(u"a=b", 3, u"="); }), "GetSmeParVx. Str=a=b np=2 raz==");
  EXPECT_EQ(ErrorOf([] { FieldAt(u"", 1, u";"); }), "GetSmeParVx. Str= np=1 raz=;");
  EXPECT_EQ(ErrorOf([] { FieldSpan(u"Да;нет", 0, 4, u";"); }),
            "GetSmeParVx. Str=Да;нет np=3 raz=;");
}

TEST(StringsTest, CommentsAndTrimming) {
  struct Case {
    std::u16string line;
    std::u16string comment;
    std::u16string cut;
  };
  const Case cases[] = {
      {u"x = 1  // y", u"  // y", u"x = 1"},
      {u"no comment", u"", u"no comment"},
      {u"// whole", u"// whole", u""},
      {u"   // indented", u"   // indented", u""},
      {u"a\t\r\n// b // c", u"\t\r\n// b // c", u"a"},
      {u"x=a//b", u"//b", u"x=a"},
      {u"url=http://host", u"//host", u"url=http:"},
      {u"a\x01 //z", u" //z",
       u"a"}, // the cut drops every control character, the comment only blanks
  };
  // Blanks before the first // belong to the comment, so cut plus comment give back the line,
  // except in the control character row.
  for (const Case& c : cases) {
    EXPECT_EQ(LineComment(c.line), c.comment);
    EXPECT_EQ(WithoutComment(c.line), c.cut);
  }

  // NUL is trimmed like a blank. The explicit lengths keep it in the string, as a plain literal
  // would stop at the first one.
  const std::pair<std::u16string, std::u16string> trims[] = {
      {u"", u""},
      {u" \t\r\n", u""},
      {std::u16string(u"ab\0", 3), u"ab"},
      {std::u16string(u"\0 a b \0", 7), u"a b"},
      {u"\va\f", u"\va\f"}, // vertical tab and form feed stay
      {u"\x01x", u"\x01x"},
  };
  for (const auto& [in, out] : trims) {
    EXPECT_EQ(TrimBlanks(in), out);
  }
}
