/*
 * Builds, reads and copies a display text with its value band; CopyFrom trims the text, the
 * constructor does not.
 */
#include "quest/ViewString.h"

#include "quest/QuestStream.h"

ViewString::ViewString(const std::u16string& InitialText) {
  Text.Text = InitialText;
}

void ViewString::ReadFromFile(QuestReader& F) {
  From = F.ReadInt32();
  To = F.ReadInt32();
  Text.ReadFromFile(F);
}

void ViewString::CopyFrom(const ViewString& Other) {
  From = Other.From;
  To = Other.To;
  Text.Text = TrimText(Other.Text.Text);
}
