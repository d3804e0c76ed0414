#include <string>

#include "play/PlayForm.h"
#include "quest/GameContent.h"
#include "support/CodePage.h"

void TForm6::ProcessShowParameters() {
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
    line = StringReplaceVx(line, u"<clr>", u"");
    line = StringReplaceVx(line, u"<clrEnd>", u"");
    panel += line + u"\r\n";
  }
  ParLabel1->SetCaption(WideToAnsi(FixStringValueParameters(panel, false)));
}
