/*
 * Keeps one location's state: defaults, loading from a quest record, copying and the choice of its
 * display text. Loading and construction both go through Clear, which needs the message texts. The
 * choice either evaluates a formula, with random slots as the fallback, or walks the slots in a
 * circle and remembers in NextText where to go on.
 */
#include "quest/LocationClass.h"

#include "formula/CalcParseClass.h"
#include "formula/SharedRandom.h"
#include "quest/DefaultText.h"
#include "quest/QuestStream.h"
#include "support/MessageText.h"

namespace {

struct TLocationLayout {
  int32_t DeltaCount;
  TDeltaForm DeltaForm;
};

// L5 and L6 share a layout; they differ only in the TextFormula that ReadFromFile takes from L6
// on.
TLocationLayout LayoutOf(TLocationForm Form) {
  switch (Form) {
  case TLocationForm::L1:
    return {9, TDeltaForm::D1};
  case TLocationForm::L2:
    return {12, TDeltaForm::D1};
  case TLocationForm::L3:
    return {12, TDeltaForm::D2};
  case TLocationForm::L4:
    return {12, TDeltaForm::D3};
  case TLocationForm::L5:
  case TLocationForm::L6:
    return {24, TDeltaForm::D4};
  case TLocationForm::L7:
    break;
  }
  return {48, TDeltaForm::D4};
}

} // namespace

TLocation::TLocation() : Messages(MessageTexts) {
  Clear();
}

// The message lookups can throw, and by then most fields are already reset, while IsStart and
// IsSuccess still hold their old values.
void TLocation::Clear() {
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

// The reads follow the record's order, so moving, adding or dropping one shifts everything after
// it. Clear comes first and can throw before anything is read, even though the record brings its
// own Name.
void TLocation::ReadFromFile(TQuestReader& F, TLocationForm Form) {
  Clear();
  const TLocationLayout layout = LayoutOf(Form);
  const bool oldForm = Form == TLocationForm::L1 || Form == TLocationForm::L2;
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
  // The comparison relies on the enumerators standing from oldest to newest; a new form belongs
  // after L7.
  if (Form >= TLocationForm::L5) {
    TextAsFallback = F.ReadByte();
  }
  for (int32_t i = 1; i <= layout.DeltaCount; ++i) {
    Deltas[i].ReadFromFile(F, layout.DeltaForm);
  }
  if (oldForm) {
    Name.ReadFromFile(F);
    TTextField text;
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
  CurrentText.Clear();
  if (Form >= TLocationForm::L6) {
    TextFormula.ReadFromFile(F);
  }
}

// Messages is left alone, so a later Clear of the copy still uses the copy's own message texts.
// NextText is copied, so the copy goes on at the same slot.
void TLocation::CopyFrom(const TLocation& Other) {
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

void TLocation::ChooseText(const int32_t* Values) {
  std::u16string chosen;
  if (TextByFormula != 0) {
    bool failed = true;
    {
      TCalcParse engine;
      engine.PrepareFormula(WideToAnsi(TextFormula.Text), 1);
      if (!engine.HasError && !engine.IsTrivial) {
        engine.EvaluateFormula(Values);
        if (!engine.EvalFailed) {
          const int32_t k = engine.ResultValue;
          // The range test must come before the slot is read, as a formula can give any number. A
          // result of 3 takes slot 3 if it holds more than blanks; 0 or 11 falls through to the
          // random pick.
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
        // Random(10) is taken to give 0..9, hence the + 1 to skip unused slot 0. The same blank
        // slot can be drawn again and counts as another miss, so the search may give up although a
        // text exists.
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
        // The next call starts after the slot just used: slot 4 gives 5, slot 10 wraps to 1.
        NextText = i + 1 > TextCount ? 1 : i + 1;
        break;
      }
      ++misses;
      i = i + 1 > TextCount ? 1 : i + 1;
      if (misses > TextCount) {
        NextText = i;
        break;
      }
    }
  }
  // Stays empty when no text was found, which replaces any earlier choice.
  CurrentText.Text = chosen;
}
