/*
 * Builds, resets, reads and copies one edge of the quest graph. A read clears the path, takes the
 * number and form of its change records from LayoutOf, then reads the header fields, the changes,
 * the condition and the texts in file order. Comparisons such as Form >= P8 rely on the enum
 * listing the forms oldest first.
 */
#include "quest/Path.h"

#include "quest/DefaultText.h"
#include "quest/FormulaField.h"
#include "quest/QuestStream.h"
#include "support/MessageText.h"

namespace {

struct PathLayout {
  int32_t DeltaCount;
  DeltaRecordForm DeltaForm;
};

// P7 and P9 share the result after the switch. P8 lies between them with only 24 changes, so the
// count does not simply grow with the form.
PathLayout LayoutOf(PathRecordForm Form) {
  switch (Form) {
  case PathRecordForm::P1:
  case PathRecordForm::P2:
  case PathRecordForm::P3:
    return {9, DeltaRecordForm::D1};
  case PathRecordForm::P4:
    return {12, DeltaRecordForm::D1};
  case PathRecordForm::P5:
    return {12, DeltaRecordForm::D2};
  case PathRecordForm::P6:
    return {12, DeltaRecordForm::D3};
  case PathRecordForm::P8:
    return {24, DeltaRecordForm::D4};
  case PathRecordForm::P7:
  case PathRecordForm::P9:
    break;
  }
  return {48, DeltaRecordForm::D4};
}

} // namespace

Path::Path(int32_t PathNumber, int32_t ToLocationNumber, int32_t FromLocationNumber)
    : Messages(MessageTexts) {
  // Clear sets the three numbers to 0, so they are assigned after it. It also needs Messages,
  // which the initializer list has set by then.
  Clear();
  Number = PathNumber;
  ToLocation = ToLocationNumber;
  FromLocation = FromLocationNumber;
}

void Path::Clear() {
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

void Path::ReadFromFile(QuestReader& F, PathRecordForm Form) {
  Clear();
  const PathLayout layout = LayoutOf(Form);
  // These forms lack Probability, DayCost and ShowOrder, which keep 1.0, 0 and 5 from Clear.
  if (Form <= PathRecordForm::P4) {
    Number = F.ReadInt32();
    FromLocation = F.ReadInt32();
    ToLocation = F.ReadInt32();
    AuxFlag = F.ReadByte();
    if (Form >= PathRecordForm::P2) {
      AlwaysShow = F.ReadByte();
    }
    if (Form >= PathRecordForm::P3) {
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
    if (Form >= PathRecordForm::P8) {
      ShowOrder = F.ReadInt32();
    }
  }
  // A form with 9 changes leaves slots 10..48 as Clear set them.
  for (int32_t i = 1; i <= layout.DeltaCount; ++i) {
    // The name is built only if the lambda is called; Number has been read by then.
    Deltas[i].ReadFromFile(F, layout.DeltaForm, [&] {
      return "the change formula of parameter " + std::to_string(i) + " on path " +
             std::to_string(Number);
    });
  }
  if (Form >= PathRecordForm::P7) {
    ReadFormulaField(F, Condition,
                     [&] { return "the condition of path " + std::to_string(Number); });
  }
  AnswerText.ReadFromFile(F);
  ResultText.ReadFromFile(F);
}

void Path::CopyFrom(const Path& Other) {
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
  for (int32_t i = 1; i <= DeltaCount; ++i) {
    Deltas[i].CopyFrom(Other.Deltas[i]);
  }
  AuxFlag = Other.AuxFlag;
  AlwaysShow = Other.AlwaysShow;
}
