/*
 * Loads and stores one string through TextField and the quest streams, so the layout on disk is
 * decided by TextField and not here.
 */
#include "app/PathConfig.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quest/QuestStream.h"
#include "quest/TextField.h"
#include "support/Exception.h"

std::u16string ReadPathConfig(const std::string& FileName) {
  QuestReader reader = QuestReader::FromFile(FileName);
  TextField field;
  field.ReadFromFile(reader);
  return field.Text;
}

void WritePathConfig(const std::string& FileName, const std::u16string& Folder) {
  TextField field;
  field.Text = Folder;
  QuestWriterStream stream;
  field.WriteToFile(stream);
  stream.SaveToFile(FileName);
}
