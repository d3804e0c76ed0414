#include "app/PathConfig.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quest/QuestStream.h"
#include "quest/TextFieldClass.h"
#include "support/Exception.h"

std::u16string ReadPathConfig(const std::string& FileName) {
  TQuestReader reader = TQuestReader::FromFile(FileName);
  TTextField field;
  field.ReadFromFile(reader);
  return field.Text;
}

void WritePathConfig(const std::string& FileName, const std::u16string& Folder) {
  TTextField field;
  field.Text = Folder;
  TQuestWriterStream stream;
  field.WriteToFile(stream);
  stream.SaveToFile(FileName);
}
