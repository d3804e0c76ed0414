#include <string>

#include "play/PlayForm.h"
#include "quest/GameContent.h"
#include "support/CodePage.h"

void TForm6::ProcessShowParameters() {
  // The panel is rebuilt several times per location, mostly from the same
  // values; a panel without formulas (so without random draws) depends only
  // on the values, the switches and the quest, and is reused.
  if (PanelCacheValid && PanelCacheValues == ParValues && PanelCacheVisible == ParVisible) {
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
    std::u16string line = parameter.GetViewString(value);
    line = StringReplaceVx(line, u"<>", AnsiToWide(std::to_string(value)));
    if (line.find(u'<') != std::u16string::npos) {
      line = StringReplaceVx(line, u"<clr>", u"");
      line = StringReplaceVx(line, u"<clrEnd>", u"");
    }
    panel += line + u"\r\n";
  }
  const std::u16string substituted = FixStringParameters(panel, false);
  PanelCacheCaption = WideToAnsi(SubstituteValuesAfterTags(substituted, false));
  PanelCacheValid = substituted.find(u'{') == std::u16string::npos;
  PanelCacheValues = ParValues;
  PanelCacheVisible = ParVisible;
  ParLabel1->SetCaption(PanelCacheCaption);
}
