/*
 * Loads a view string as two bounds followed by its text, and copies it with the text trimmed, so
 * a copy may differ from its source.
 */
#include "quest/ParViewStringClass.h"

#include "quest/QuestStream.h"

TParWiewString::TParWiewString(const std::u16string& InitialText) {
  Text.Text = InitialText;
}

void TParWiewString::ReadFromFile(TQuestReader& F) {
  From = F.ReadInt32();
  To = F.ReadInt32();
  Text.ReadFromFile(F);
}

void TParWiewString::CopyFrom(const TParWiewString& Other) {
  From = Other.From;
  To = Other.To;
  Text.Text = TrimText(Other.Text.Text);
}
