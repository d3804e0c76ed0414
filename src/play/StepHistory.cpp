/*
 * Writes the current state as the next history row, and starts over once the last row is taken.
 */
#include <algorithm>

#include "play/Turn.h"

void Turn::RecordStep() {
  if (G.TopHistoryRow >= HistoryLastRow) {
    // The history starts over; later steps overwrite rows 1, 2, ...
    G.TopHistoryRow = 0;
    return;
  }
  ++G.StepsRecorded;
  // Comes before HistoryRowsUsed goes up: with 4 rows used, row 5 counts as new, while row 1 after
  // a restart is kept.
  RecordHistoryRow(G.TopHistoryRow + 1);
  ++G.TopHistoryRow;
  G.HistoryRowsUsed = std::max(G.HistoryRowsUsed, G.TopHistoryRow);
  if (G.History.size() <= static_cast<size_t>(G.TopHistoryRow)) {
    G.History.resize(static_cast<size_t>(G.TopHistoryRow) + 1);
  }
  G.History[G.TopHistoryRow] = {G.ParValues,    G.ParVisible,    G.CurLocation,
                                G.LastLocIndex, G.LastPathIndex, G.Days};
  G.HistoryHasSteps = G.TopHistoryRow > 0;
}
