#pragma once
// The definition of one of the 48 parameters of a quest: bounds, start
// values, critical end, display rules and view strings.
#include <array>
#include <cstdint>
#include <string>

#include "formula/CPDiapClass.h"
#include "quest/ParViewStringClass.h"
#include "quest/TextFieldClass.h"
#include "quest/ValueListClass.h"

class TQuestReader;

// Record forms of a parameter in the quest file, oldest first.
enum class TParameterForm { R1, R2, R3, R4, R5 };

class TParameter {
public:
  static constexpr int32_t MaxViewStrings = 10;

  int32_t Min = 0;
  int32_t Max = 1;
  int32_t StartValue = 0;
  TTextField Name;
  TTextField ViewText; // stored by form R1 only
  TTextField CriticalMessage;
  int32_t CriticalKind = 0; // 0 nothing, 1 and 3 failure, 2 success
  uint8_t Hidden = 0;
  uint8_t ShowAtZero = 1;
  uint8_t CriticalAtMin = 1;
  uint8_t Active = 0;
  uint8_t AuxFlag = 0;
  // Slots 1..10; slot 0 is unused.
  std::array<TParWiewString, MaxViewStrings + 1> ViewStrings;
  int32_t ViewStringCount = 1; // slots 1..ViewStringCount are in use
  TValuesList StartList;       // holds form R4's start values while reading
  TCPDiapazone StartRange;     // drawn from at game start when not empty

  // Create (N): the view strings, texts and lists, then Clear (N).
  explicit TParameter(int32_t Number = 0);

  // Defaults of parameter number N; the bands of view strings 2..10 stay.
  void Clear(int32_t Number);
  // One record of the given form (the caller clears first). A
  // ViewStringCount above 10 raises EInOutError naming the file, the byte
  // offset and the field, before any view string is read.
  void ReadFromFile(TQuestReader& F, TParameterForm Form);
  void CopyFrom(const TParameter& Other);
  // Trimmed text of the last view string in use whose band holds Value, or
  // "Can not GetVFString - Out of range".
  std::u16string GetViewString(int32_t Value) const;
};
