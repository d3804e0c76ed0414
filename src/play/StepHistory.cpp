#include "play/PlayForm.h"

void TForm6::MakeDo() {
  if (HistoryTop >= HistoryLastRow) {
    // The history starts over; later steps overwrite rows 1, 2, ...
    HistoryTop = 0;
    return;
  }
  SpeedButton1->SetVisible(true);
  ++HistoryTop;
  HistParValues[HistoryTop] = ParValues;
  HistParVisible[HistoryTop] = ParVisible;
  HistPath[HistoryTop] = LastPathIndex;
  HistLocIndex[HistoryTop] = LastLocIndex;
  HistLocation[HistoryTop] = CurLocation;
  HistDays[HistoryTop] = Days;
  MakeUndoButton->SetEnabled(HistoryTop > 0);
}

// The back controls are shown but take no step back: the rows carry what a
// restore would need, and nothing restores from them.
void TForm6::MakeUndoButtonClick() {}
