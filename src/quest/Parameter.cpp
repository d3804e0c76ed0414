/*
 * Holds the defaults, record reading, copying and view string lookup of a parameter. Clear takes
 * its texts from a table shared by all parameters and built on first use. ReadFromFile brings five
 * record forms to one shape: whichever form is read, the start values end up in StartRange and the
 * display texts in ViewStrings. ViewStringOf then searches only the slots that ViewStringCount
 * marks as in use.
 */
#include "quest/Parameter.h"

#include <algorithm>
#include <array>

#include "quest/QuestStream.h"
#include "support/CodePage.h"
#include "support/Exception.h"

namespace {

std::u16string NumberText(int32_t Number) {
  return AnsiToWide(std::to_string(Number));
}

// The default texts of parameter Number.
struct DefaultTexts {
  std::u16string Name;
  std::u16string ViewText;
  std::u16string CriticalMessage;
};

// For number 5 the name ends in 5, and the view text is that same name followed by ": <>".
DefaultTexts MakeDefaultTexts(int32_t Number) {
  DefaultTexts texts;
  texts.Name = u"Параметр номер " + NumberText(Number);
  texts.ViewText = texts.Name + u": <>";
  texts.CriticalMessage =
      u"Сообщение достижения критического значения параметром " + NumberText(Number);
  return texts;
}

// Every quest clears its 48 parameters each time it is made, cleared or
// loaded, so their texts are made once.
const DefaultTexts& DefaultTextsOf(int32_t Number, DefaultTexts& Scratch) {
  // Built once, on the first call. Entry 0 serves parameters constructed without a number.
  static const std::array<DefaultTexts, 49> table = [] {
    std::array<DefaultTexts, 49> made;
    for (int32_t n = 0; n <= 48; ++n) {
      made[n] = MakeDefaultTexts(n);
    }
    return made;
  }();
  if (Number >= 0 && Number <= 48) {
    return table[Number];
  }
  // A number outside 0..48 is built in the caller's Scratch, so the returned reference lasts only
  // as long as that object.
  Scratch = MakeDefaultTexts(Number);
  return Scratch;
}

} // namespace

Parameter::Parameter(int32_t Number) {
  Clear(Number);
}

void Parameter::Clear(int32_t Number) {
  AuxFlag = 0;
  Active = 0;
  Hidden = 0;
  ShowAtZero = 1;
  CriticalAtMin = 1;
  Min = 0;
  Max = 1;
  StartList.Clear();
  StartRange.Clear();
  ViewStringCount = 1;
  DefaultTexts scratch;
  const DefaultTexts& texts = DefaultTextsOf(Number, scratch);
  // All ten slots get the default text, but only slot 1 gets a band below, that of the default
  // bounds, 0..1.
  for (int32_t i = 1; i <= MaxViewStrings; ++i) {
    ViewStrings[i].Text.Text = texts.ViewText;
  }
  ViewStrings[1].From = Min;
  ViewStrings[1].To = Max;
  StartValue = 0;
  CriticalKind = 0;
  Name.Text = texts.Name;
  ViewText.Text = texts.ViewText;
  CriticalMessage.Text = texts.CriticalMessage;
}

void Parameter::ReadFromFile(QuestReader& F, ParameterRecordForm Form) {
  // Forms R1 and R2 store no such byte, so it is zeroed here and read further down from R3 on.
  AuxFlag = 0;
  Min = F.ReadInt32();
  Max = F.ReadInt32();
  StartValue = F.ReadInt32();
  CriticalKind = F.ReadInt32();
  Hidden = F.ReadByte();
  ShowAtZero = F.ReadByte();
  CriticalAtMin = F.ReadByte();
  Active = F.ReadByte();

  if (Form == ParameterRecordForm::R1) {
    Name.ReadFromFile(F);
    ViewText.ReadFromFile(F);
    CriticalMessage.ReadFromFile(F);
    // R1 has one view text and no bands, so it becomes a single view string covering Min..Max.
    ViewStringCount = 1;
    ViewStrings[1].From = Min;
    ViewStrings[1].To = Max;
    ViewStrings[1].Text.Text = TrimText(ViewText.Text);
    StartRange.Clear();
    // A range of one value: a StartValue of 5 becomes the interval 5..5.
    StartRange.AddInterval(StartValue, StartValue);
    return;
  }

  // Noted before the count is read, so that the error points at the count itself.
  const size_t countOffset = F.Offset();
  const int32_t count = F.ReadInt32();
  // The model has ten view string slots; a larger count is outside the
  // format and is refused before any slot is written.
  if (count > MaxViewStrings) {
    throw EInOutError("Quest file " + F.FileName() + ", byte offset " +
                      std::to_string(countOffset) + ": ViewStringCount " + std::to_string(count) +
                      " is more than " + std::to_string(MaxViewStrings));
  }
  ViewStringCount = count;
  if (Form != ParameterRecordForm::R2) {
    AuxFlag = F.ReadByte();
  }
  Name.ReadFromFile(F);
  // Slots above the count aren't touched and keep what they held before the read.
  for (int32_t i = 1; i <= ViewStringCount; ++i) {
    ViewStrings[i].ReadFromFile(F);
  }
  CriticalMessage.ReadFromFile(F);

  switch (Form) {
  case ParameterRecordForm::R4:
    StartList.ReadFromFile(F);
    // R4 stores a list of values; it is turned into the range and then emptied, leaving StartRange
    // as the one source of start values.
    StartRange.AssignValues(StartList);
    StartList.Clear();
    break;
  case ParameterRecordForm::R5:
    StartRange.ReadFromFile(F);
    break;
  default:
    // R2 and R3 store only StartValue, so the range holds just that value.
    StartRange.Clear();
    StartRange.AddInterval(StartValue, StartValue);
    break;
  }
}

void Parameter::CopyFrom(const Parameter& Other) {
  ViewStringCount = Other.ViewStringCount;
  // The count is copied as it stands, while the slots copied are held to 1..10; a negative count
  // copies none. Slots beyond them keep the target's own strings.
  const int32_t used = std::clamp(ViewStringCount, 0, MaxViewStrings);
  for (int32_t i = 1; i <= used; ++i) {
    ViewStrings[i].CopyFrom(Other.ViewStrings[i]);
  }
  AuxFlag = Other.AuxFlag;
  Active = Other.Active;
  Hidden = Other.Hidden;
  ShowAtZero = Other.ShowAtZero;
  CriticalAtMin = Other.CriticalAtMin;
  Min = Other.Min;
  Max = Other.Max;
  StartValue = Other.StartValue;
  CriticalKind = Other.CriticalKind;
  Name.Text = TrimText(Other.Name.Text);
  ViewText.CopyFrom(Other.ViewText);
  CriticalMessage.CopyFrom(Other.CriticalMessage);
  StartList.CopyFrom(Other.StartList);
  StartRange.Assign(Other.StartRange);
}

// With slot 1 at 0..10 and slot 2 at 5..10, the value 7 gives slot 2, 3 gives slot 1, and 11 gives
// the message at the end. Both ends of a band belong to it, and a count of zero or less goes
// straight to the message.
std::u16string_view Parameter::ViewStringOf(int32_t Value) const {
  // Among overlapping bands the highest slot wins.
  for (int32_t i = std::min(ViewStringCount, MaxViewStrings); i >= 1; --i) {
    if (ViewStrings[i].From <= Value && Value <= ViewStrings[i].To) {
      return TrimmedView(ViewStrings[i].Text.Text);
    }
  }
  return u"Can not GetVFString - Out of range";
}
