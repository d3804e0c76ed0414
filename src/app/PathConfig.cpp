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
  const std::string temporary = FileName + ".new";
  stream.SaveToFile(temporary);
  if (std::rename(temporary.c_str(), FileName.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    throw EInOutError("Cannot write file " + FileName + ": " + std::strerror(error));
  }
}
