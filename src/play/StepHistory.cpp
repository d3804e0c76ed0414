/*
 * Moves the history forward one step, recording row HistoryTop + 1 before its state snapshot, or
 * only resets HistoryTop when the last row is reached.
 */
#include <algorithm>

#include "play/PlayerWindow.h"

void PlayerWindow::RecordStep() {
  if (HistoryTop >= HistoryLastRow) {
    // The history starts over; later steps overwrite rows 1, 2, ...
    HistoryTop = 0;
    return;
  }
  BackButton->SetVisible(true);
  RecordHistoryRow(HistoryTop + 1);
  ++HistoryTop;
  HistoryRowsUsed = std::max(HistoryRowsUsed, HistoryTop);
  History[HistoryTop] = {ParValues, ParVisible, CurLocation, LastLocIndex, LastPathIndex, Days};
  HistoryHasSteps = HistoryTop > 0;
}
