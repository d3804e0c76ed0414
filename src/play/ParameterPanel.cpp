#include <string>

#include "play/PlayForm.h"
#include "quest/GameContent.h"
#include "support/CodePage.h"

void TForm6::BuildParameterPanel() {
  // The panel is rebuilt several times per location, mostly from the same
  // values; a panel without formulas (so without random draws) depends only
  // on the values, the switches and the quest, and is reused.
  if (PanelCacheValid && PanelCacheValues == ParValues && PanelCacheVisible == ParVisible) {
    ParLabel1->SetCaption(PanelCacheCaption);
    return;
  }
  // A line depends only on its parameter and value; most lines are plain
  // (no tag, brace or reference), and a panel of plain lines needs no
  // substitution at all.
  if (PanelLines.size() != static_cast<size_t>(ParameterCount)) {
    PanelLines.assign(static_cast<size_t>(ParameterCount), PanelLine());
  }
  bool plain = true;
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    const TParameter& parameter = Game->Parameters[i];
    const int32_t value = ParValues[i];
    if (!ParVisible[i] || parameter.Active == 0 || parameter.Hidden != 0 ||
        (value == 0 && parameter.ShowAtZero == 0)) {
      continue;
    }
    PanelLine& line = PanelLines[i - 1];
    if (!line.Valid || line.Value != value) {
      line.Text = parameter.GetViewString(value);
      line.Text = StringReplaceVx(line.Text, u"<>", AnsiToWide(std::to_string(value)));
      if (line.Text.find(u'<') != std::u16string::npos) {
        line.Text = StringReplaceVx(line.Text, u"<clr>", u"");
        line.Text = StringReplaceVx(line.Text, u"<clrEnd>", u"");
      }
      line.Text += u"\r\n";
      line.Utf8 = WideToAnsi(line.Text);
      line.Plain = line.Text.find_first_of(u"<{}") == std::u16string::npos &&
                   line.Text.find(u"[p") == std::u16string::npos;
      line.Value = value;
      line.Valid = true;
    }
    plain = plain && line.Plain;
  }
  if (plain) {
    PanelCacheCaption.clear();
    for (int32_t i = 1; i <= ParameterCount; ++i) {
      const TParameter& parameter = Game->Parameters[i];
      const int32_t value = ParValues[i];
      if (!ParVisible[i] || parameter.Active == 0 || parameter.Hidden != 0 ||
          (value == 0 && parameter.ShowAtZero == 0)) {
        continue;
      }
      PanelCacheCaption += PanelLines[i - 1].Utf8;
    }
    PanelCacheValid = true;
    PanelCacheValues = ParValues;
    PanelCacheVisible = ParVisible;
    ParLabel1->SetCaption(PanelCacheCaption);
    return;
  }
  std::u16string panel;
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    const TParameter& parameter = Game->Parameters[i];
    const int32_t value = ParValues[i];
    if (!ParVisible[i] || parameter.Active == 0 || parameter.Hidden != 0 ||
        (value == 0 && parameter.ShowAtZero == 0)) {
      continue;
    }
    panel += PanelLines[i - 1].Text;
  }
  const std::u16string substituted = SubstituteTags(panel, false);
  PanelCacheCaption = WideToAnsi(SubstituteValuesAfterTags(substituted, false));
  PanelCacheValid = substituted.find(u'{') == std::u16string::npos;
  PanelCacheValues = ParValues;
  PanelCacheVisible = ParVisible;
  ParLabel1->SetCaption(PanelCacheCaption);
}
