/*
 * Creates, resets, loads and copies a path between two quest locations, with its texts, condition
 * and parameter changes. A load clears the object, reads the numbers that the given form stores,
 * then the changes as LayoutOf describes them, and finishes with the texts. Whatever the form
 * lacks therefore keeps its value from Clear.
 */
#include "quest/PathClass.h"

#include "quest/DefaultText.h"
#include "quest/QuestStream.h"
#include "support/MessageText.h"

namespace {

struct TPathLayout {
  int32_t DeltaCount;
  TDeltaForm DeltaForm;
};

// The number of changes does not grow steadily with the form: P7 has 48, P8 has 24 and P9 has 48
// again.
TPathLayout LayoutOf(TPathForm Form) {
  switch (Form) {
  case TPathForm::P1:
  case TPathForm::P2:
  case TPathForm::P3:
    return {9, TDeltaForm::D1};
  case TPathForm::P4:
    return {12, TDeltaForm::D1};
  case TPathForm::P5:
    return {12, TDeltaForm::D2};
  case TPathForm::P6:
    return {12, TDeltaForm::D3};
  case TPathForm::P8:
    return {24, TDeltaForm::D4};
  case TPathForm::P7:
  case TPathForm::P9:
    break;
  }
  return {48, TDeltaForm::D4};
}

} // namespace

TPath::TPath(int32_t PathNumber, int32_t ToLocationNumber, int32_t FromLocationNumber)
    : Messages(MessageTexts) {
  Clear();
  // The numbers are set last because Clear has just zeroed them.
  Number = PathNumber;
  ToLocation = ToLocationNumber;
  FromLocation = FromLocationNumber;
}

void TPath::Clear() {
  DayCost = 0;
  ShowOrder = 5;
  Probability = 1.0;
  PassLimit = 1;
  Number = 0;
  FromLocation = 0;
  ToLocation = 0;
  AnswerText.Text = QuestDefaultText(Messages, u"PathClassStartPathMessage");
  ResultText.Clear();
  Condition.Clear();
  for (int32_t i = 1; i <= DeltaCount; ++i) {
    Deltas[i].Clear();
  }
  AuxFlag = 1;
  AlwaysShow = 0;
}

void TPath::ReadFromFile(TQuestReader& F, TPathForm Form) {
  Clear();
  const TPathLayout layout = LayoutOf(Form);
  if (Form <= TPathForm::P4) {
    Number = F.ReadInt32();
    FromLocation = F.ReadInt32();
    ToLocation = F.ReadInt32();
    AuxFlag = F.ReadByte();
    if (Form >= TPathForm::P2) {
      AlwaysShow = F.ReadByte();
    }
    // A P2 record ends its leading fields with AlwaysShow, so PassLimit stays 1. Reading an
    // integer here for P2 would consume the start of the first change.
    if (Form >= TPathForm::P3) {
      PassLimit = F.ReadInt32();
    }
  } else {
    Probability = F.ReadDouble();
    DayCost = F.ReadInt32();
    Number = F.ReadInt32();
    FromLocation = F.ReadInt32();
    ToLocation = F.ReadInt32();
    AuxFlag = F.ReadByte();
    AlwaysShow = F.ReadByte();
    PassLimit = F.ReadInt32();
    if (Form >= TPathForm::P8) {
      ShowOrder = F.ReadInt32();
    }
  }
  // With P6 this reads 12 changes in form D3, and the slots from 13 on stay cleared.
  for (int32_t i = 1; i <= layout.DeltaCount; ++i) {
    Deltas[i].ReadFromFile(F, layout.DeltaForm);
  }
  // Condition stands between the changes and the texts, and forms before P7 leave it empty.
  if (Form >= TPathForm::P7) {
    Condition.ReadFromFile(F);
  }
  AnswerText.ReadFromFile(F);
  ResultText.ReadFromFile(F);
}

void TPath::CopyFrom(const TPath& Other) {
  DayCost = Other.DayCost;
  ShowOrder = Other.ShowOrder;
  Probability = Other.Probability;
  Number = Other.Number;
  FromLocation = Other.FromLocation;
  ToLocation = Other.ToLocation;
  PassLimit = Other.PassLimit;
  Condition.CopyFrom(Other.Condition);
  AnswerText.CopyFrom(Other.AnswerText);
  ResultText.CopyFrom(Other.ResultText);
  // Slots that no record filled are copied too, so none of this path's earlier changes in
  // 1..DeltaCount remain.
  for (int32_t i = 1; i <= DeltaCount; ++i) {
    Deltas[i].CopyFrom(Other.Deltas[i]);
  }
  AuxFlag = Other.AuxFlag;
  AlwaysShow = Other.AlwaysShow;
}
