#pragma once
// What one location or path does to one parameter: gates on its current
// value (tested for paths only), the change applied, a panel visibility
// change and a text that replaces the parameter's critical message.
#include <cstdint>
#include <functional>
#include <string>

#include "quest/TextField.h"
#include "quest/ValueList.h"

class QuestReader;

// Record forms of a parameter change in the quest file, oldest first.
enum class DeltaRecordForm { D1, D2, D3, D4 };

class ParameterDelta {
public:
  ValueList ValueGate; // value must (Include 1) or must not (0) be listed
  ValueList ModGate;   // value must (not) be divisible by a listed value
  int32_t GateMask = 0;
  int32_t GateMin = 0;
  int32_t GateMax = 1;
  int32_t Amount = 0;
  int32_t ViewChange = 0; // 0 unchanged, 1 shown, 2 hidden; other values unchanged
  uint8_t IsPercent = 0;
  uint8_t IsAssign = 0;
  uint8_t IsFormula = 0;
  uint8_t AuxFlag = 0;
  // Last: the flags above share one word (a quest holds 78,400 of these).
  TextField Formula;
  TextField CriticalText;

  ParameterDelta();

  void Clear();
  // Clear, then one record of the given form; fields the form does not store
  // keep their defaults. FormulaName names the formula when it is too long.
  void ReadFromFile(QuestReader& F, DeltaRecordForm Form,
                    const std::function<std::string()>& FormulaName = {});
  // Every field; Formula and CriticalText trimmed.
  void CopyFrom(const ParameterDelta& Other);
};
