#include <algorithm>

#include "play/PlayForm.h"

void TForm6::MakeDo() {
  if (HistoryTop >= HistoryLastRow) {
    // The history starts over; later steps overwrite rows 1, 2, ...
    HistoryTop = 0;
    return;
  }
  SpeedButton1->SetVisible(true);
  RecordHistoryRow(HistoryTop + 1);
  ++HistoryTop;
  HistoryRowsUsed = std::max(HistoryRowsUsed, HistoryTop);
  HistParValues[HistoryTop] = ParValues;
  HistParVisible[HistoryTop] = ParVisible;
  HistPath[HistoryTop] = LastPathIndex;
  HistLocIndex[HistoryTop] = LastLocIndex;
  HistLocation[HistoryTop] = CurLocation;
  HistDays[HistoryTop] = Days;
  MakeUndoButton->SetEnabled(HistoryTop > 0);
}

// The hidden button's handler stays empty: the step back of SpeedButton1
// (StepBack.cpp) restores far more than these rows could.
void TForm6::MakeUndoButtonClick() {}
