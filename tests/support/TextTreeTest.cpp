/*
 * Covers an ordered tree of plain entries, parameters and nested blocks, and the loader that fills
 * it from a buffer or a file. Bytes go in through FillBuf or a scratch file, the loader appends to
 * the tree, and Dump turns the result into one string to compare. Errors are caught as text
 * through ErrorOf. Several tests then look at the tree as well, since entries read before an error
 * stay in it.
 */
#include <gtest/gtest.h>

#include "SupportTestUtil.h"
#include "support/CodePage.h"
#include "support/TextTree.h"

namespace {

// The tree in a compact form: "name=value|" for a parameter, "name{...}|"
// for a block, "~comment|" for a plain entry.
std::string Dump(const TextTree& list) {
  // Recursion follows Block, so a nested list prints inside its braces. The comment of a parameter
  // is left out, so a test of it has to read the node itself.
  std::string out;
  for (const TextTreeNode* entry = list.First; entry != nullptr; entry = entry->Next) {
    switch (entry->Kind) {
    case 1:
      out += WideToAnsi(entry->Name) + "=" + WideToAnsi(entry->Value) + "|";
      break;
    case 2:
      out += WideToAnsi(entry->Name) + "{" + Dump(*entry->Block) + "}|";
      break;
    default:
      out += "~" + WideToAnsi(entry->Comment) + "|";
    }
  }
  return out;
}

std::string LoadText(const std::string& bytes, bool keepComments = false) {
  TextTree tree;
  ByteBuffer buf;
  FillBuf(buf, bytes);
  tree.LoadFromBuffer(buf, keepComments);
  return Dump(tree);
}

std::string LoadError(const std::string& bytes) {
  TextTree tree;
  ByteBuffer buf;
  FillBuf(buf, bytes);
  return ErrorOf([&] { tree.LoadFromBuffer(buf, false); });
}

// Follows only the first entry of each level, so a block that comes after a parameter is not
// counted. "a{\nb{\n" gives 2: the empty innermost list ends the walk.
int32_t Depth(const TextTree& list) {
  int32_t depth = 0;
  for (const TextTree* level = &list; level->First != nullptr && level->First->Kind == 2;
       level = level->First->Block) {
    ++depth;
  }
  return depth;
}

} // namespace

TEST(TextTreeTest, ListKeepsOrderLinksAndKinds) {
  TextTree list;
  TextTreeNode* plain = list.AddEntry();
  TextTreeNode* par = list.AddParameter(u"a", u"1");
  TextTree* sub = list.AddBlock(u"blk");
  sub->AddParameter(u"x", u"2");
  EXPECT_EQ(list.First, plain);
  EXPECT_EQ(plain->Next, par);
  EXPECT_EQ(par->Prev, plain);
  EXPECT_EQ(list.Last->Block, sub);
  EXPECT_EQ(list.Last->Prev, par);
  EXPECT_EQ(list.Last->Next, nullptr);
  EXPECT_EQ(par->Owner, &list);
  EXPECT_EQ(sub->First->Owner, sub);
  EXPECT_EQ(plain->Kind, 0);
  EXPECT_EQ(par->Kind, 1);
  EXPECT_EQ(list.Last->Kind, 2);

  par->Comment = u"c";
  par->MakeBlock();
  EXPECT_EQ(par->Kind, 2);
  EXPECT_EQ(par->Value, u"");
  EXPECT_EQ(par->Name, u"a");
  EXPECT_EQ(par->Comment, u"c");
  EXPECT_EQ(par->Block->First, nullptr);
  par->Clear();
  EXPECT_EQ(par->Block, nullptr);
  EXPECT_EQ(par->Kind, 0);
  EXPECT_EQ(par->Name, u"");

  list.Clear();
  EXPECT_EQ(list.First, nullptr);
  EXPECT_EQ(list.Last, nullptr);
}

TEST(TextTreeTest, BlockGetFindsTheFirstParameterOfThisLevelOnly) {
  TextTree list;
  list.AddEntry()->Name = u"plain";
  list.AddBlock(u"inner")->AddParameter(u"deep", u"1");
  // A block is passed over even when its name matches, so ValueOf gives "param", the first of the
  // two parameters, although this block stands earlier.
  list.AddBlock(u"both");
  list.AddParameter(u"both", u"param");
  list.AddParameter(u"both", u"second");
  list.AddParameter(u"Ключ", u"значение");

  EXPECT_EQ(list.ValueOf(u"both"), u"param");
  EXPECT_EQ(list.ValueOf(u"Ключ"), u"значение");
  // Each pair is the name looked up and its form in the message. Plain entries, blocks and entries
  // inside blocks are no hits, and case must match, in Cyrillic too.
  const std::pair<std::u16string, std::string> missing[] = {
      {u"plain", "plain"}, {u"inner", "inner"}, {u"deep", "deep"},
      {u"BOTH", "BOTH"},   {u"", ""},           {u"ключ", "ключ"},
  };
  for (const auto& entry : missing) {
    EXPECT_EQ(ErrorOf([&] { list.ValueOf(entry.first); }),
              "TBlockParVx.Block_Get. name=" + entry.second);
  }
}

TEST(TextTreeTest, TextFormat) {
  // The first = splits a line: the name is trimmed on both sides, the value keeps its leading
  // blanks, so "a = b" gives "a= b|". Lines with neither = nor { are dropped. Text after { counts
  // as the block's first line, but a line holding } ends its level and adds nothing, so "blk{x=1}"
  // leaves the block empty. At the top level } ends the load.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a", ""},
      {"a=", ""}, // two bytes: too short to hold anything
      {"a=1", "a=1|"},
      {"a = b", "a= b|"},
      {"a=b // note", "a=b|"},
      {"x=a//b", "x=a|"},
      {"a=b=c", "a=b=c|"},
      {"\t a \t=\tb \t\r\n", "a=\tb|"},
      {"\n\nplain text\r\n\r\na=1\n", "a=1|"},
      {"a=1\n}\nb=2\n", "a=1|"},
      {"a=1\n  x } y\nb=2", "a=1|"},
      {"blk{x=1}\ny=2", "blk{}|y=2|"},
      {"blk{}\ny=2", "blk{}|y=2|"},
      {"blk { x=1\ny=2\n}\nz=3", "blk{x=1|y=2|}|z=3|"},
      {"a{\nb{\nc=1\n}\n}\nd=2", "a{b{c=1|}|}|d=2|"},
      {"blk{\nnever closed\na=1", "blk{a=1|}|"},
      {"blk{ x=1", "blk{x=1|}|"}, // the last line's content is kept without a line end
      {"a==b{\n}\n", "a==b{}|"},  // two "=": a block name, not an include
      {"// only a comment\nk=v // and one more", "k=v|"},
      {"Имя = Значение\r\n", "Имя= Значение|"},
      {"\xEF\xBB\xBF"
       "a=1",
       "\xEF\xBB\xBF"
       "a=1|"}, // no mark but FF FE is recognised
  };
  for (const auto& [text, tree] : cases) {
    EXPECT_EQ(LoadText(text), tree) << text;
  }
}

// The bytes FF FE at the start select 16-bit units. In the case without them, a, = and 1 fall on
// lines of their own, and just the = line makes a parameter, with empty name and value.
TEST(TextTreeTest, Utf16TextWithTheMark) {
  EXPECT_EQ(LoadText(Utf16Bytes(u"Имя = Значение\r\nblk{\r\nx=1\r\n}\r\n", true)),
            "Имя= Значение|blk{x=1|}|");
  // The same units without the mark are 8-bit text: each NUL ends a line.
  EXPECT_EQ(LoadText(Utf16Bytes(u"a=1", false)), "=|");
  // A stray last byte ends the load; what came before it stays.
  EXPECT_EQ(LoadText(Utf16Bytes(u"a=1\r\nb=2", true) + "x"), "a=1|b=2|");
  EXPECT_EQ(LoadText(Utf16Bytes(u"a=1\r\n", true) + "x"), "a=1|");
  EXPECT_EQ(LoadText("\xFF\xFE"
                     "x"),
            "");
}

TEST(TextTreeTest, KeptCommentsGoToParametersAndPlainEntries) {
  // With comments kept, a comment line and an empty line each become a plain entry, the latter
  // dumped as "~|". Without the flag both vanish.
  EXPECT_EQ(LoadText("a=1  // one\r\n// alone\r\n\r\nb=2", true), "a=1|~// alone|~|b=2|");
  TextTree tree;
  ByteBuffer buf;
  FillBuf(buf, "a=1  // one\n");
  tree.LoadFromBuffer(buf, true);
  EXPECT_EQ(tree.First->Comment, u"  // one");
}

TEST(TextTreeTest, BlockLineWithoutNameRaisesAndKeepsWhatWasRead) {
  // The quoted line, then its number (a buffer has no file name).
  const std::pair<std::string, std::string> cases[] = {
      {"{\r\n", "{ line=1"},
      {"  {  ", "{ line=1"},
      {"{x=1", "{x=1 line=1"},
      {"  { x // c", "{ x line=1"},
      {"blk{ {inner\nx=1\n}\n}", "{inner line=1"},
      {"a=1\nblk{\n{\n", "{ line=3"},
      {"a=1\r\n\r\nb=2\r{", "{ line=4"},
  };
  for (const auto& [text, line] : cases) {
    EXPECT_EQ(LoadError(text), "TBlockParVx.LoadFromBuf_r. tstr=" + line) << text;
  }

  TextTree tree;
  ByteBuffer buf;
  FillBuf(buf, "a=1\nblk{\nb=2\n{\nc=3");
  EXPECT_NE(ErrorOf([&] { tree.LoadFromBuffer(buf, false); }), "<no error>");
  EXPECT_EQ(Dump(tree), "a=1|blk{b=2|}|");
}

TEST(TextTreeTest, DeepNestingEndsInAClearError) {
  std::string limit;
  for (int i = 0; i < TextTree::MaxDepth; ++i) {
    limit += "a{\n";
  }
  TextTree fits;
  ByteBuffer buf;
  FillBuf(buf, limit + "x=1\n");
  fits.LoadFromBuffer(buf, false);
  EXPECT_EQ(Depth(fits), TextTree::MaxDepth);

  std::string hostile;
  for (int i = 0; i < 100000; ++i) {
    hostile += "a{\n";
  }
  TextTree tree;
  FillBuf(buf, hostile);
  EXPECT_EQ(ErrorOf([&] { tree.LoadFromBuffer(buf, false); }),
            "TBlockParVx.LoadFromBuf_r. depth=65 tstr=a{ line=65");
  EXPECT_EQ(Depth(tree), TextTree::MaxDepth);
}

TEST(TextTreeTest, LoadFromFileAppendsAndIncludesFiles) {
  TempDir dir;
  // The } ends the top level of this included file, so Lost=3 is never read, while the outer file
  // carries on after its block.
  const std::string more = dir.Write("more.txt", "More=2\n}\nLost=3\n");
  // A file name between = and { includes that file into the block. In the result the block's own
  // lines come first and the file's entries after them: Inner=1, then More=2.
  const std::string main = dir.Write("main.txt", "// texts\r\n"
                                                 "Title = Hello  // shown first\r\n"
                                                 "Group = " +
                                                     more +
                                                     " {\r\n"
                                                     "Inner=1\r\n"
                                                     "}\r\n"
                                                     "Title=Again\r\n");
  TextTree tree;
  tree.LoadFromFile(main.c_str(), false);
  EXPECT_EQ(Dump(tree), "Title= Hello|Group{Inner=1|More=2|}|Title=Again|");
  EXPECT_EQ(tree.ValueOf(u"Title"), u" Hello");

  // Loading again appends; the first value still wins.
  dir.Write("main.txt", "Title=Changed\n");
  tree.LoadFromFile(main.c_str(), false);
  EXPECT_EQ(Dump(tree), "Title= Hello|Group{Inner=1|More=2|}|Title=Again|Title=Changed|");
  EXPECT_EQ(tree.ValueOf(u"Title"), u" Hello");
}

TEST(TextTreeTest, IncludesAreReadFromTheWorkingDirectoryInTheirOwnEncoding) {
  TempDir dir;
  dir.Write("wide.txt", Utf16Bytes(u"Слово=да\r\n", true));
  dir.Write("main.txt", "w=wide.txt{\n}\nafter=1\n");
  // The name wide.txt is relative, so the include needs the scratch folder as working directory.
  // Declared after dir, the guard is destroyed first and restores the old directory before the
  // folder is removed.
  CwdGuard cwd(dir.Path);
  TextTree tree;
  tree.LoadFromFile("main.txt", false);
  EXPECT_EQ(Dump(tree), "w{Слово=да|}|after=1|");
}

TEST(TextTreeTest, IncludeErrors) {
  TempDir dir;
  const std::string a = dir / "a.txt";
  const std::string b = dir / "b.txt";
  dir.Write("a.txt", "x=1\nlink=" + b + "{\n}\n");
  dir.Write("b.txt", "y=2\nback=" + a + "{\n}\n");
  dir.Write("self.txt", "me=" + (dir / "self.txt") + "{\n}\n");
  dir.Write("common.txt", "c=1\n");
  dir.Write("shared.txt",
            "p=" + (dir / "common.txt") + "{\n}\nq=" + (dir / "common.txt") + "{\n}\n");
  dir.Write("gone.txt", "g=" + (dir / "nothing.txt") + "{\n}\n");

  TextTree tree;
  // The message ends in the chain of open files, from the first to the one met again. The block
  // "back" exists but is empty: it is added before its file is refused.
  EXPECT_EQ(ErrorOf([&] { tree.LoadFromFile(a.c_str(), false); }),
            "TBlockParVx.LoadFromFile. FileName=" + a + " includeloop=" + a + ">" + b + ">" + a);
  EXPECT_EQ(Dump(tree), "x=1|link{y=2|back{}|}|");

  const std::string self = dir / "self.txt";
  EXPECT_EQ(ErrorOf([&] {
              TextTree t;
              t.LoadFromFile(self.c_str(), false);
            }),
            "TBlockParVx.LoadFromFile. FileName=" + self + " includeloop=" + self + ">" + self);

  // The same file twice side by side is no loop.
  TextTree shared;
  shared.LoadFromFile((dir / "shared.txt").c_str(), false);
  EXPECT_EQ(Dump(shared), "p{c=1|}|q{c=1|}|");

  const std::string gone = dir / "gone.txt";
  EXPECT_EQ(ErrorOf([&] {
              TextTree t;
              t.LoadFromFile(gone.c_str(), false);
            }),
            "TFileVx.Open. FileName=" + (dir / "nothing.txt"));
  EXPECT_EQ(ErrorOf([&] {
              TextTree t;
              t.LoadFromFile((dir / "none.txt").c_str(), false);
            }),
            "TFileVx.Open. FileName=" + (dir / "none.txt"));
}

TEST(TextTreeTest, ABrokenLineIsQuotedShortWithItsFileAndLineNumber) {
  TempDir dir;
  // A 300,000-character line, two lines into an included UTF-16 file: the
  // error quotes its first 80 characters and names that file, not the outer one.
  const std::u16string longLine = u"{" + std::u16string(299999, u'ж');
  std::string inner = "\xFF\xFE";
  for (const char16_t unit : u"a=1\r\n" + longLine + u"\r\n") {
    if (unit != 0) {
      inner += static_cast<char>(unit & 0xFF);
      inner += static_cast<char>(unit >> 8);
    }
  }
  const std::string innerName = dir.Write("inner.txt", inner);
  const std::string outer = dir.Write("outer.txt", "x=1\ninc=" + innerName + "{\n}\n");
  TextTree tree;
  EXPECT_EQ(ErrorOf([&] { tree.LoadFromFile(outer.c_str(), false); }),
            "TBlockParVx.LoadFromBuf_r. tstr={" + WideToAnsi(std::u16string(79, u'ж')) +
                "… FileName=" + innerName + " line=2");
  // A line of exactly 80 characters is quoted whole.
  const std::string eighty = dir.Write("eighty.txt", "a=1\n{" + std::string(79, 'x') + "\n");
  TextTree other;
  EXPECT_EQ(ErrorOf([&] { other.LoadFromFile(eighty.c_str(), false); }),
            "TBlockParVx.LoadFromBuf_r. tstr={" + std::string(79, 'x') + " FileName=" + eighty +
                " line=2");
}

TEST(TextTreeTest, ChainOfIncludesDeeperThanTheBoundEndsInAClearError) {
  TempDir dir;
  // Each file opens one block, and included levels count toward the same bound as nested ones: n0
  // in f0.txt is level 1, so n64 in f64.txt is level 65 and raises.
  const int files = TextTree::MaxDepth + 10;
  for (int i = 0; i < files; ++i) {
    dir.Write("f" + std::to_string(i) + ".txt", "n" + std::to_string(i) + "=" +
                                                    (dir / ("f" + std::to_string(i + 1) + ".txt")) +
                                                    "{\n}\n");
  }
  dir.Write("f" + std::to_string(files) + ".txt", "end=1\n");
  TextTree tree;
  const std::string error = ErrorOf([&] { tree.LoadFromFile((dir / "f0.txt").c_str(), false); });
  // Searching from position 0 makes this a prefix test; the rest of the message holds the path of
  // the scratch folder.
  EXPECT_EQ(error.rfind("TBlockParVx.LoadFromBuf_r. depth=65 tstr=n64=", 0), 0u) << error;
  EXPECT_EQ(Depth(tree), TextTree::MaxDepth);
}

TEST(TextTreeTest, ArbitraryTextEitherLoadsOrRaisesTheFormatsOwnErrors) {
  // Pieces that steer the parser into every branch, both encodings included.
  const std::string pieces[] = {"a",        "b",        "=",    "{",   "}",
                                "//",       " ",        "\r",   "\n",  std::string(1, '\0'),
                                "\xFF\xFE", "\xD0\x94", "x=a{", "\xFF"};
  TempDir dir;
  CwdGuard cwd(dir.Path); // includes of made-up names look only in here
  // The fixed seed gives the same texts on every run, so a failure can be repeated. The upper 16
  // bits are taken, as the low bits of such a generator repeat quickly: the lowest one just
  // alternates.
  uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // At most 39 pieces with no more than one brace each open at most 39 levels. That is below the
    // depth bound, so the depth error is not among the known ones.
    const uint32_t count = next() % 40;
    for (uint32_t i = 0; i < count; ++i) {
      text += pieces[next() % std::size(pieces)];
    }
    TextTree tree;
    ByteBuffer buf;
    FillBuf(buf, text);
    const std::string error = ErrorOf([&] { tree.LoadFromBuffer(buf, round % 2 == 0); });
    const bool known = error == "<no error>" ||
                       error.rfind("TBlockParVx.LoadFromBuf_r. tstr=", 0) == 0 ||
                       error.rfind("TFileVx.Open. FileName=", 0) == 0;
    EXPECT_TRUE(known) << error;
  }
}
