#pragma once
// One edge of the quest graph: an answer offered in location FromLocation
// that leads to location ToLocation (both location numbers).
#include <array>
#include <cstdint>

#include "quest/ParameterDelta.h"
#include "quest/TextField.h"

class TextTree;
class QuestReader;

// Record forms of a path in the quest file, oldest first. P1, P2, P3: 9
// changes in form D1; P4: 12 D1; P5: 12 D2; P6: 12 D3; P7: 48 D4; P8: 24 D4;
// P9: 48 D4.
enum class PathRecordForm { P1, P2, P3, P4, P5, P6, P7, P8, P9 };

class Path {
public:
  static constexpr int32_t DeltaCount = 48;

  TextTree* Messages = nullptr; // the message texts, for default texts
  double Probability = 1.0;
  uint8_t AuxFlag = 1;
  uint8_t AlwaysShow = 0;
  int32_t DayCost = 0;
  int32_t ShowOrder = 5;
  int32_t Number = 0;
  int32_t PassLimit = 1; // 0: no limit
  int32_t FromLocation = 0;
  int32_t ToLocation = 0;
  TextField AnswerText;
  TextField ResultText;
  TextField Condition;
  // Slot i gates and changes parameter i (1..48); slot 0 is unused.
  std::array<ParameterDelta, DeltaCount + 1> Deltas;

  // Create: Messages := MessageTexts, Clear, then the three numbers.
  explicit Path(int32_t PathNumber = 0, int32_t ToLocationNumber = 0,
                int32_t FromLocationNumber = 0);

  // Defaults; AnswerText from the message texts (a missing key raises the
  // error of ValueOf).
  void Clear();
  // Clear, then one record of the given form.
  void ReadFromFile(QuestReader& F, PathRecordForm Form);
  // Every field but Messages, texts verbatim.
  void CopyFrom(const Path& Other);
};
