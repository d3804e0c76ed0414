#pragma once
// "path.cfg": one text field holding the folder of the last quest opened.
#include <string>

// The folder as the text-field reader gives it (untrimmed). A file that
// cannot be read whole raises EInOutError naming it.
std::u16string ReadPathConfig(const std::string& FileName);
// Replaces the file whole or not at all: the new content is written beside
// it under another name and then renamed over it, so a crash never leaves
// half a file. Raises EInOutError naming the file when it cannot be written.
void WritePathConfig(const std::string& FileName, const std::u16string& Folder);
