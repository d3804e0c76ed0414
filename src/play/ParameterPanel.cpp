#include <algorithm>
#include <charconv>
#include <string>

#include "play/TextScan.h"
#include "play/Turn.h"
#include "quest/Quest.h"
#include "support/CodePage.h"

void Turn::BuildParameterPanel() {
  if (!G.KeepPanel) {
    return;
  }
  // The panel is rebuilt several times per location, mostly from the same
  // values; a panel without formulas (so without random draws) depends only
  // on the values, the switches and the quest, and is reused.
  if (G.PanelMemo.Valid && G.PanelMemo.Values == G.ParValues &&
      G.PanelMemo.Visible == G.ParVisible) {
    G.Panel = G.PanelMemo.Caption;
    return;
  }
  // A line depends only on its parameter and value; most lines are plain
  // (no tag, brace or reference), and a panel of plain lines needs no
  // substitution at all. The caption is built on the way, in case it is.
  if (G.PanelMemo.Lines.size() != static_cast<size_t>(ParameterCount)) {
    G.PanelMemo.Lines.assign(static_cast<size_t>(ParameterCount), PanelLine());
  }
  bool plain = true;
  G.PanelMemo.Caption.clear();
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    if (!G.ParVisible[i]) {
      continue;
    }
    const Parameter& parameter = Model.Parameters[i];
    const int32_t value = G.ParValues[i];
    if (parameter.Active == 0 || parameter.Hidden != 0 ||
        (value == 0 && parameter.ShowAtZero == 0)) {
      continue;
    }
    PanelLine& line = G.PanelMemo.Lines[i - 1];
    if (!line.Valid || line.Value != value) {
      // The view string of the value, its "<>" replaced by the value and its
      // colour marks dropped, built in the line's own buffers.
      const std::u16string_view view = parameter.ViewStringOf(value);
      char digits[16];
      const auto [digitsEnd, error] = std::to_chars(digits, digits + sizeof digits, value);
      (void)error;
      line.Text.clear();
      for (size_t from = 0;;) {
        const size_t at = view.find(u"<>", from);
        line.Text.append(
            view.substr(from, at == std::u16string_view::npos ? view.npos : at - from));
        if (at == std::u16string_view::npos) {
          break;
        }
        for (const char* c = digits; c != digitsEnd; ++c) {
          line.Text += static_cast<char16_t>(*c);
        }
        from = at + 2;
      }
      if (FindUnit(line.Text, u'<') != std::u16string::npos) {
        EraseEvery(line.Text, u"<clr>");
        EraseEvery(line.Text, u"<clrEnd>");
      }
      line.Text += u"\r\n";
      line.Utf8.clear();
      AppendWideAsAnsi(line.Utf8, line.Text);
      line.Plain = line.Text.find_first_of(u"<{}") == std::u16string::npos &&
                   line.Text.find(u"[p") == std::u16string::npos;
      line.Value = value;
      line.Valid = true;
    }
    plain = plain && line.Plain;
    if (plain) {
      G.PanelMemo.Caption += line.Utf8;
    }
  }
  if (plain) {
    G.PanelMemo.Valid = true;
    G.PanelMemo.Values = G.ParValues;
    G.PanelMemo.Visible = G.ParVisible;
    G.Panel = G.PanelMemo.Caption;
    return;
  }
  std::u16string panel;
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    const Parameter& parameter = Model.Parameters[i];
    const int32_t value = G.ParValues[i];
    if (!G.ParVisible[i] || parameter.Active == 0 || parameter.Hidden != 0 ||
        (value == 0 && parameter.ShowAtZero == 0)) {
      continue;
    }
    panel += G.PanelMemo.Lines[i - 1].Text;
  }
  const std::u16string substituted = SubstituteTags(panel, false);
  G.PanelMemo.Caption = WideToAnsi(SubstituteValuesAfterTags(substituted, false));
  G.PanelMemo.Valid = substituted.find(u'{') == std::u16string::npos;
  G.PanelMemo.Values = G.ParValues;
  G.PanelMemo.Visible = G.ParVisible;
  G.Panel = G.PanelMemo.Caption;
}
