/*
 * Loads, resets and copies one quest node and picks the text it shows. ReadFromFile starts from
 * Clear, so whatever an older record form lacks keeps its default. ChooseText works on the loaded
 * slots and leaves its pick in CurrentText; picking in turn also moves NextText, so repeated calls
 * change the object.
 */
#include "quest/Location.h"

#include "formula/Formula.h"
#include "formula/SharedRandom.h"
#include "quest/DefaultText.h"
#include "quest/QuestStream.h"
#include "support/MessageText.h"

namespace {

struct LocationLayout {
  int32_t DeltaCount;
  DeltaRecordForm DeltaForm;
};

// L7 leaves the switch and takes the final return. No count may exceed Location::DeltaCount,
// because ReadFromFile indexes Deltas up to it.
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

// Messages is set before Clear runs, since Clear takes the default texts through it and throws
// when it is null.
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
  const bool oldForm = Form == LocationRecordForm::L1 || Form == LocationRecordForm::L2;
  if (!oldForm) {
    DayCost = F.ReadInt32();
  }
  AuxValue1 = F.ReadInt32();
  AuxValue2 = F.ReadInt32();
  Number = F.ReadInt32();
  IsStart = F.ReadByte();
  IsSuccess = F.ReadByte();
  IsFail = F.ReadByte();
  AuxFlag = F.ReadByte();
  if (Form >= LocationRecordForm::L5) {
    TextAsFallback = F.ReadByte();
  }
  // An L1 record fills slots 1..9; slots 10..48 stay as Clear left them.
  for (int32_t i = 1; i <= layout.DeltaCount; ++i) {
    Deltas[i].ReadFromFile(F, layout.DeltaForm);
  }
  // Old records hold one text, kept in slot 1. Clear left TextByFormula 0 and NextText 1, so the
  // first ChooseText takes slot 1 and sets NextText to 2; the next call misses on 2..10 and wraps
  // back to slot 1.
  if (oldForm) {
    Name.ReadFromFile(F);
    TextField text;
    text.ReadFromFile(F);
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
  // The read above still matters: it moves F past the stored text, so that TextFormula comes next.
  CurrentText.Clear();
  if (Form >= LocationRecordForm::L6) {
    TextFormula.ReadFromFile(F);
  }
}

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

void Location::ChooseText(const int32_t* Values) {
  std::u16string chosen;
  if (TextByFormula != 0) {
    // Stays true on a formula error, a trivial formula, a failed evaluation, a result outside
    // 1..10 or a blank slot; each of these leads to the random pick. NextText is not touched on
    // this path.
    bool failed = true;
    {
      Formula engine;
      engine.PrepareFormula(WideToAnsi(TextFormula.Text), 1);
      if (!engine.HasError && !engine.IsTrivial) {
        engine.EvaluateFormula(Values);
        if (!engine.EvalFailed) {
          const int32_t k = engine.ResultValue;
          if (k >= 1 && k <= TextCount && !TrimText(Texts[k].Text).empty()) {
            chosen = TrimText(Texts[k].Text);
            failed = false;
          }
        }
      }
    }
    if (failed) {
      // Random slots until a text is found; the 21st miss gives up.
      int32_t misses = 0;
      while (true) {
        const int32_t k = static_cast<int32_t>(CurrentRandom().Random(TextCount)) + 1;
        const std::u16string text = TrimText(Texts[k].Text);
        if (!text.empty()) {
          chosen = text;
          break;
        }
        if (++misses >= 21) {
          break;
        }
      }
    }
  } else {
    int32_t i = NextText;
    int32_t misses = 0;
    while (true) {
      // NextText is 1..10 whenever play asks; a stale value from a file is
      // treated as a miss rather than read outside the slots.
      const std::u16string text =
          (i >= 1 && i <= TextCount) ? TrimText(Texts[i].Text) : std::u16string();
      if (!text.empty()) {
        chosen = text;
        NextText = i + 1 > TextCount ? 1 : i + 1;
        break;
      }
      ++misses;
      i = i + 1 > TextCount ? 1 : i + 1;
      // Eleven misses end the search, one more than there are slots, so a start at 0 or above 10
      // still leaves a look at all ten. With every slot blank and NextText 3, the search stops
      // with NextText 4.
      if (misses > TextCount) {
        NextText = i;
        break;
      }
    }
  }
  CurrentText.Text = chosen;
}
