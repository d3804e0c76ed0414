/*
 * Joins what the harness shows on the screen with the form's game state and the loaded quest into
 * one labelled string, written in a fixed order, so equal states give equal strings. It only
 * reads. Some parts are shortened: history rows carry just the first parameter, and the story log
 * is given by its size.
 */
#pragma once
// Everything a game has that step back and restore must bring back, written
// out as text, so that two states compare with a readable difference.
#include <sstream>
#include <string>

#include "play/PlayHarness.h"
#include "quest/Quest.h"

inline std::string GameRecord(const PlayHarness& h) {
  const PlayerWindow& w = *h.Form;
  const GameState& f = w.Game();
  std::ostringstream out;
  out << "text: " << h.TextUtf8() << "\nblue:";
  for (const auto& [start, length] : h.Blue()) {
    out << " [" << start << "," << length << "]";
  }
  out << "\npanel: " << h.PanelText() << "\nanswers:";
  for (int k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
    const Label* label = w.Controls().AnswerLabels[k];
    // Hidden labels are left out, so leftovers in them cannot make two records differ.
    if (label->Visible()) {
      out << " {" << label->Caption() << (label->Enabled() ? "" : " (off)") << " -> "
          << f.AnswerPath[k] << " top " << label->Bounds().Top << "}";
    }
  }
  // Pending kinds other than the three named below, Proceed among them, all come out as "other".
  out << "\nstate " << static_cast<int32_t>(f.Phase) << " loc " << f.CurLocation << " path "
      << f.CurPath << " auto " << f.AutoPath << " days " << f.Days << " need " << f.NeedContinue
      << " selected " << f.SelectedAnswer << " highlighted " << f.HighlightedAnswer << " critical "
      << f.CriticalPar << " " << WideToAnsi(f.CriticalText) << "\npending "
      << (f.PendingAction == PendingKind::TakeAnswer       ? "go"
          : f.PendingAction == PendingKind::SuccessMessage ? "success"
          : f.PendingAction == PendingKind::FailMessage    ? "fail"
                                                           : "other")
      << "\nvalues:";
  for (int i = 1; i <= PlayerWindow::ParameterCount; ++i) {
    out << " " << f.ParValues[i] << (f.ParVisible[i] ? "" : "h");
  }
  const Quest& game = w.LoadedQuest();
  out << "\nlocations:";
  for (int i = 1; i <= game.LocationCount; ++i) {
    // Locations count from 1 and these vectors from 0. A vector still shorter than the location
    // count gives 0 or an empty text instead of a read past its end.
    const size_t slot = static_cast<size_t>(i - 1);
    out << " " << (slot < f.NextText.size() ? f.NextText[slot] : 0) << "/"
        << (slot < f.CurrentText.size() ? WideToAnsi(f.CurrentText[slot]) : std::string());
  }
  out << "\npasses:";
  for (int j = 1; j <= game.PathCount; ++j) {
    const int from = game.FindLocationIndex(game.Paths[j]->FromLocation);
    out << " " << (from > 0 ? EngineTestAccess::Rules(w).PathPassCount(f, from, j) : 0);
  }
  out << "\nhistory " << f.TopHistoryRow << ":";
  // A top row of -1 writes no rows, and after the history wraps, rows above the top are left out.
  for (int r = 0; r <= f.TopHistoryRow; ++r) {
    const HistoryRow& row = f.History[r];
    out << " " << row.Location << "/" << row.Path << "/" << row.Days << "/" << row.Values[1];
  }
  out << "\nundo enabled " << f.HistoryHasSteps << "\nlog " << f.StoryLog.size() << "\n";
  return out.str();
}
