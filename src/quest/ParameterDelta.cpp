/*
 * Resets, reads and copies the change that one location or path makes to one parameter. Reading
 * begins with Clear, so a field that the record form lacks holds its default and not a value from
 * an earlier record. The order of the reads is the byte layout of the record and has to stay as it
 * is.
 */
#include "quest/ParameterDelta.h"

#include "quest/FormulaField.h"
#include "quest/QuestStream.h"

ParameterDelta::ParameterDelta() {
  Clear();
}

void ParameterDelta::Clear() {
  ValueGate.Clear();
  ModGate.Clear();
  GateMask = 0;
  GateMin = 0;
  GateMax = 1;
  Amount = 0;
  IsPercent = 0;
  IsAssign = 0;
  IsFormula = 0;
  Formula.Clear();
  CriticalText.Clear();
  ViewChange = 0;
  AuxFlag = 0;
}

void ParameterDelta::ReadFromFile(QuestReader& F, DeltaRecordForm Form,
                                  const std::function<std::string()>& FormulaName) {
  Clear();
  // The oldest form stores no mask and no gate lists, so GateMask stays 0 and both lists stay
  // cleared.
  if (Form == DeltaRecordForm::D1) {
    GateMin = F.ReadInt32();
    GateMax = F.ReadInt32();
    Amount = F.ReadInt32();
    ViewChange = F.ReadInt32();
    AuxFlag = F.ReadByte();
    IsPercent = F.ReadByte();
    CriticalText.ReadFromFile(F);
    return;
  }
  GateMask = F.ReadInt32();
  GateMin = F.ReadInt32();
  GateMax = F.ReadInt32();
  Amount = F.ReadInt32();
  ViewChange = F.ReadInt32();
  AuxFlag = F.ReadByte();
  IsPercent = F.ReadByte();
  // D2 goes from IsPercent straight on to the lists; a byte read here for it would shift the
  // fields that follow.
  if (Form == DeltaRecordForm::D3 || Form == DeltaRecordForm::D4) {
    IsAssign = F.ReadByte();
  }
  if (Form == DeltaRecordForm::D4) {
    IsFormula = F.ReadByte();
    ReadFormulaField(F, Formula, FormulaName);
  }
  ValueGate.ReadFromFile(F);
  ModGate.ReadFromFile(F);
  CriticalText.ReadFromFile(F);
}

void ParameterDelta::CopyFrom(const ParameterDelta& Other) {
  ValueGate.CopyFrom(Other.ValueGate);
  ModGate.CopyFrom(Other.ModGate);
  GateMask = Other.GateMask;
  GateMin = Other.GateMin;
  GateMax = Other.GateMax;
  Amount = Other.Amount;
  IsPercent = Other.IsPercent;
  IsAssign = Other.IsAssign;
  IsFormula = Other.IsFormula;
  Formula.Text = TrimText(Other.Formula.Text);
  CriticalText.Text = TrimText(Other.CriticalText.Text);
  ViewChange = Other.ViewChange;
  AuxFlag = Other.AuxFlag;
}
