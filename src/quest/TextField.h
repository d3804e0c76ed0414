#pragma once
// One UTF-16 text and the text-field form in which quest files store texts:
// a chunk count, then per chunk a length in code units and the UTF-16LE units.
#include "support/Strings.h"
#include <string>
#include <string_view>

class QuestReader;
class QuestWriterStream;

class TextField {
public:
  std::u16string Text;

  TextField();

  void Clear();
  void CopyFrom(const TextField& Other);
  // Replaces Text: every chunk is appended after a line break (CR LF), so a
  // text read from a file starts with a line break. A count <= 0 gives the
  // empty text. File errors (a read past the end) pass to the caller.
  void ReadFromFile(QuestReader& F);
  // Writes the trimmed Text as one chunk (the form "path.cfg" is saved in).
  void WriteToFile(QuestWriterStream& F) const;
  // The exact inverse of ReadFromFile for a text in the form it builds: the
  // empty text as chunk count 0, a text "\r\n" a "\r\n" b ... as the chunks
  // a, b, ...; any other text as one chunk (it reads back after a line break).
  void WriteExactToFile(QuestWriterStream& F) const;
};

// Text without its leading and trailing characters of code 32 or below,
// copied (TrimmedView, support/Strings.h, gives it as a view).
std::u16string TrimText(const std::u16string& Text);
