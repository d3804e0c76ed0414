#pragma once
// One node of the quest graph: up to ten alternative texts, the parameter
// changes applied on entering, its day cost and its kind.
#include <array>
#include <cstdint>

#include "quest/ParameterDelta.h"
#include "quest/TextField.h"

class TextTree;
class QuestReader;

// Record forms of a location in the quest file, oldest first. L1: 9 changes
// in form D1; L2: 12 D1; L3: 12 D2; L4: 12 D3; L5, L6: 24 D4; L7: 48 D4.
enum class LocationRecordForm { L1, L2, L3, L4, L5, L6, L7 };

class Location {
public:
  static constexpr int32_t TextCount = 10;
  static constexpr int32_t DeltaCount = 48;

  TextTree* Messages = nullptr; // the message texts, for default texts
  int32_t AuxValue1 = 100;
  int32_t AuxValue2 = 100;
  int32_t DayCost = 0;
  int32_t Number = 0;
  TextField Name;
  TextField CurrentText; // kept by the file format; play keeps its own choice
  // Slots 1..10; slot 0 is unused.
  std::array<TextField, TextCount + 1> Texts;
  uint8_t TextByFormula = 0;
  int32_t NextText = 1;
  TextField TextFormula;
  uint8_t TextAsFallback = 0;
  // Slot i changes parameter i (1..48); slot 0 is unused.
  std::array<ParameterDelta, DeltaCount + 1> Deltas;
  uint8_t AuxFlag = 0;
  uint8_t IsStart = 0;
  uint8_t IsSuccess = 0;
  uint8_t IsFail = 0;

  // Create: Messages := MessageTexts, then Clear.
  Location();

  // Defaults; Name and CurrentText from the message texts (a missing key
  // raises the error of ValueOf).
  void Clear();
  // Clear, then one record of the given form.
  void ReadFromFile(QuestReader& F, LocationRecordForm Form);
  // Every field but Messages; CurrentText of the copy is left empty.
  void CopyFrom(const Location& Other);
};
