#pragma once
// The definition of one of the 48 parameters of a quest: bounds, start
// values, critical end, display rules and view strings.
#include <array>
#include <cstdint>
#include <string>

#include "formula/Range.h"
#include "quest/TextField.h"
#include "quest/ValueList.h"
#include "quest/ViewString.h"

class QuestReader;

// Record forms of a parameter in the quest file, oldest first.
enum class ParameterRecordForm { R1, R2, R3, R4, R5 };

class Parameter {
public:
  static constexpr int32_t MaxViewStrings = 10;

  int32_t Min = 0;
  int32_t Max = 1;
  int32_t StartValue = 0;
  TextField Name;
  TextField ViewText; // stored by form R1 only
  TextField CriticalMessage;
  int32_t CriticalKind = 0; // 0 nothing, 1 and 3 failure, 2 success
  uint8_t Hidden = 0;
  uint8_t ShowAtZero = 1;
  uint8_t CriticalAtMin = 1;
  uint8_t Active = 0;
  uint8_t AuxFlag = 0;
  // Slots 1..10; slot 0 is unused.
  std::array<ViewString, MaxViewStrings + 1> ViewStrings;
  int32_t ViewStringCount = 1; // slots 1..ViewStringCount are in use
  ValueList StartList;         // holds form R4's start values while reading
  Range StartRange;            // drawn from at game start when not empty

  // Create (N): the view strings, texts and lists, then Clear (N).
  explicit Parameter(int32_t Number = 0);

  // Defaults of parameter number N; the bands of view strings 2..10 stay.
  void Clear(int32_t Number);
  // One record of the given form (the caller clears first). A
  // ViewStringCount above 10 raises EInOutError naming the file, the byte
  // offset and the field, before any view string is read.
  void ReadFromFile(QuestReader& F, ParameterRecordForm Form);
  void CopyFrom(const Parameter& Other);
  // Trimmed text of the last view string in use whose band holds Value, or
  // "Can not GetVFString - Out of range"; a view into this parameter's text.
  std::u16string_view ViewStringOf(int32_t Value) const;
};
