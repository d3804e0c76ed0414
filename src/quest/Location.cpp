/*
 * Fills a location with defaults, from one of seven record forms, or from another location. A read
 * starts with Clear, so whatever an older form doesn't store keeps its default. LayoutOf turns the
 * form into the number and form of the change records, which have to match the file exactly, since
 * the fields are read one after another with nothing between them to resynchronise on.
 */
#include "quest/Location.h"

#include "formula/Formula.h"
#include "formula/SharedRandom.h"
#include "quest/DefaultText.h"
#include "quest/FormulaField.h"
#include "quest/QuestStream.h"
#include "support/MessageText.h"

namespace {

struct LocationLayout {
  int32_t DeltaCount;
  DeltaRecordForm DeltaForm;
};

LocationLayout LayoutOf(LocationRecordForm Form) {
  switch (Form) {
  case LocationRecordForm::L1:
    return {9, DeltaRecordForm::D1};
  case LocationRecordForm::L2:
    return {12, DeltaRecordForm::D1};
  case LocationRecordForm::L3:
    return {12, DeltaRecordForm::D2};
  case LocationRecordForm::L4:
    return {12, DeltaRecordForm::D3};
  case LocationRecordForm::L5:
  case LocationRecordForm::L6:
    return {24, DeltaRecordForm::D4};
  case LocationRecordForm::L7:
    break;
  }
  return {48, DeltaRecordForm::D4};
}

} // namespace

// Messages is set in the initializer list because Clear already looks up the default name and text
// through it; with no message texts loaded, construction throws.
Location::Location() : Messages(MessageTexts) {
  Clear();
}

void Location::Clear() {
  AuxValue1 = 100;
  AuxValue2 = 100;
  TextAsFallback = 0;
  DayCost = 0;
  for (int32_t i = 1; i <= DeltaCount; ++i) {
    Deltas[i].Clear();
  }
  for (int32_t i = 1; i <= TextCount; ++i) {
    Texts[i].Clear();
  }
  TextByFormula = 0;
  NextText = 1;
  TextFormula.Clear();
  IsFail = 0;
  AuxFlag = 0;
  Number = 0;
  Name.Text = QuestDefaultText(Messages, u"LocationClassNewLocationName");
  CurrentText.Text = QuestDefaultText(Messages, u"LocationClassNewLocationText");
  IsStart = 0;
  IsSuccess = 0;
}

void Location::ReadFromFile(QuestReader& F, LocationRecordForm Form) {
  Clear();
  const LocationLayout layout = LayoutOf(Form);
  // The two oldest forms have no day cost and end early, after a name and a single text.
  const bool oldForm = Form == LocationRecordForm::L1 || Form == LocationRecordForm::L2;
  if (!oldForm) {
    DayCost = F.ReadInt32();
  }
  AuxValue1 = F.ReadInt32();
  AuxValue2 = F.ReadInt32();
  // Read ahead of the changes and the text formula, whose error descriptions name the location by
  // this number.
  Number = F.ReadInt32();
  IsStart = F.ReadByte();
  IsSuccess = F.ReadByte();
  IsFail = F.ReadByte();
  AuxFlag = F.ReadByte();
  // Compares forms by order, so the enumerators must stay oldest first.
  if (Form >= LocationRecordForm::L5) {
    TextAsFallback = F.ReadByte();
  }
  // Form L1 fills slots 1..9 here, and slots 10..48 stay as Clear left them.
  for (int32_t i = 1; i <= layout.DeltaCount; ++i) {
    Deltas[i].ReadFromFile(F, layout.DeltaForm, [&] {
      return "the change formula of parameter " + std::to_string(i) + " at location " +
             std::to_string(Number);
    });
  }
  if (oldForm) {
    Name.ReadFromFile(F);
    TextField text;
    text.ReadFromFile(F);
    // The single text goes to slot 1, which matches the NextText of 1 and TextByFormula of 0 left
    // by Clear.
    Texts[1].Text = TrimText(text.Text);
    return;
  }
  for (int32_t i = 1; i <= TextCount; ++i) {
    Texts[i].ReadFromFile(F);
  }
  TextByFormula = F.ReadByte();
  NextText = F.ReadInt32();
  Name.ReadFromFile(F);
  // The file keeps a text where CurrentText would be; it is never shown.
  CurrentText.ReadFromFile(F);
  // The read above is still needed: it moves the reader past the stored text to the formula that
  // follows from L6 on.
  CurrentText.Clear();
  if (Form >= LocationRecordForm::L6) {
    ReadFormulaField(F, TextFormula,
                     [&] { return "the text formula of location " + std::to_string(Number); });
  }
}

// The target keeps its own Messages, so a later Clear takes the default texts from there.
void Location::CopyFrom(const Location& Other) {
  AuxValue1 = Other.AuxValue1;
  AuxValue2 = Other.AuxValue2;
  for (int32_t i = 1; i <= DeltaCount; ++i) {
    Deltas[i].CopyFrom(Other.Deltas[i]);
  }
  for (int32_t i = 1; i <= TextCount; ++i) {
    Texts[i].CopyFrom(Other.Texts[i]);
  }
  TextByFormula = Other.TextByFormula;
  NextText = Other.NextText;
  TextFormula.CopyFrom(Other.TextFormula);
  TextAsFallback = Other.TextAsFallback;
  DayCost = Other.DayCost;
  AuxFlag = Other.AuxFlag;
  Number = Other.Number;
  Name.CopyFrom(Other.Name);
  IsStart = Other.IsStart;
  IsSuccess = Other.IsSuccess;
  IsFail = Other.IsFail;
  CurrentText.Clear();
}
