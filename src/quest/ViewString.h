#pragma once
// A view string: the display text of a parameter for the values From..To.
#include <cstdint>
#include <string>

#include "quest/TextField.h"

class QuestReader;

class ViewString {
public:
  int32_t From = 0;
  int32_t To = 0;
  TextField Text; // "<>" in it stands for the value

  // The band [0..0] with this text.
  explicit ViewString(const std::u16string& InitialText = std::u16string());

  // From, To (32-bit each), then Text in the text-field form.
  void ReadFromFile(QuestReader& F);
  // From, To and the trimmed Text.
  void CopyFrom(const ViewString& Other);
};
