#include <algorithm>

#include "play/PlayForm.h"

void TForm6::RecordStep() {
  if (HistoryTop >= HistoryLastRow) {
    // The history starts over; later steps overwrite rows 1, 2, ...
    HistoryTop = 0;
    return;
  }
  SpeedButton1->SetVisible(true);
  RecordHistoryRow(HistoryTop + 1);
  ++HistoryTop;
  HistoryRowsUsed = std::max(HistoryRowsUsed, HistoryTop);
  History[HistoryTop] = {ParValues, ParVisible, CurLocation, LastLocIndex, LastPathIndex, Days};
  HistoryHasSteps = HistoryTop > 0;
}
