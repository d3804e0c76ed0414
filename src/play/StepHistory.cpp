#include <algorithm>

#include "play/Turn.h"

void Turn::RecordStep() {
  if (G.HistoryTop >= HistoryLastRow) {
    // The history starts over; later steps overwrite rows 1, 2, ...
    G.HistoryTop = 0;
    return;
  }
  ++G.StepsRecorded;
  RecordHistoryRow(G.HistoryTop + 1);
  ++G.HistoryTop;
  G.HistoryRowsUsed = std::max(G.HistoryRowsUsed, G.HistoryTop);
  G.History[G.HistoryTop] = {G.ParValues,    G.ParVisible,    G.CurLocation,
                             G.LastLocIndex, G.LastPathIndex, G.Days};
  G.HistoryHasSteps = G.HistoryTop > 0;
}
