#pragma once
// The quest the keyboard and window tests play.
#include "quest/QuestBuilder.h"

// A crossroads with three ways; the middle one is shown but closed (its gate
// on parameter 1 fails). The left way's result text makes the next text wait
// for "Далее".
inline TQuestBuilder CrossroadsQuest() {
  TQuestBuilder q;
  q.Parameter(1, 0, 5, 0, u"Сила: <>");
  q.Start(1, u"Перекрёсток.");
  q.Location(2, u"Левая дорога.");
  q.Location(3, u"Правая дорога.");
  q.Path(1, 2, u"Налево", u"Вы идёте налево.");
  TPath& middle = q.Path(1, 3, u"Прямо");
  middle.AlwaysShow = 1;
  middle.Deltas[1].GateMin = 3;
  q.Path(1, 3, u"Направо");
  q.Path(2, 1, u"Назад");
  q.Path(3, 1, u"Назад");
  return q;
}
