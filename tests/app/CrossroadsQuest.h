#pragma once
// The quest the keyboard and window tests play.
#include "quest/QuestBuilder.h"

// A crossroads with three ways; the middle one is shown but closed (its gate
// on parameter 1 fails). The left way's result text makes the next text wait
// for "Далее".
inline QuestBuilder CrossroadsQuest() {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 5, 0, u"Сила: <>");
  q.Start(1, u"Перекрёсток.");
  q.AddLocation(2, u"Левая дорога.");
  q.AddLocation(3, u"Правая дорога.");
  q.AddPath(1, 2, u"Налево", u"Вы идёте налево.");
  Path& middle = q.AddPath(1, 3, u"Прямо");
  middle.AlwaysShow = 1;
  middle.Deltas[1].GateMin = 3;
  q.AddPath(1, 3, u"Направо");
  q.AddPath(2, 1, u"Назад");
  q.AddPath(3, 1, u"Назад");
  return q;
}
