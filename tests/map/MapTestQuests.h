#pragma once
// Small quests whose maps the tests know by construction.
#include <string>
#include <vector>

#include "quest/QuestBuilder.h"

// A start, a success and a failure; the two answers of the start are drawn.
inline QuestBuilder CoinMapQuest() {
  QuestBuilder quest;
  quest.Start(1, u"Монета.");
  quest.Success(2, u"Орёл.");
  quest.Fail(3, u"Решка.");
  quest.AddPath(1, 2, u"Подбросить");
  quest.AddPath(1, 3, u"Подбросить");
  return quest;
}

// Every kind of path mark: a condition (slot 1), a gate (2), a pass limit
// (3), both (4), none (5), an empty answer (6), a path to a location no
// slot has (7), and a location number given twice (slots 4 and 5).
inline QuestBuilder MarkedMapQuest() {
  QuestBuilder quest;
  quest.ActivateParameter(1, 0, 10, 5);
  quest.Start(1, u"Перекрёсток.");
  quest.AddLocation(2, u"Мост.");
  quest.AddLocation(3, u"Лес.");
  quest.AddLocation(4, u"Первая четвёртая.");
  quest.AddLocation(4, u"Вторая четвёртая.");
  quest.Success(5, u"Дом.");
  auto open = [](Path& Way) {
    Way.PassLimit = 0;
    Way.Deltas[1].GateMin = 0;
    Way.Deltas[1].GateMax = 10;
    return &Way;
  };
  open(quest.AddPath(1, 2, u"Условие"))->Condition.Text = u"[p1] > 2";
  open(quest.AddPath(1, 3, u"Ворота"))->Deltas[1].GateMin = 3;
  open(quest.AddPath(2, 4, u"Дважды"))->PassLimit = 2;
  Path* both = open(quest.AddPath(3, 4, u"Всё сразу"));
  both->Condition.Text = u"[p1] < 9";
  both->PassLimit = 1;
  open(quest.AddPath(4, 5, u"Домой"));
  open(quest.AddPath(2, 5, u"  "));
  open(quest.AddPath(3, 77, u"В никуда"));
  return quest;
}

// Texts that would break dot or its labels if they were copied as they are.
inline const std::vector<std::u16string>& HostileTexts() {
  static const std::vector<std::u16string> texts = {
      u"\"кавычки\" и \\\"обратная\\\" черта \\N \\G \\l",
      u"<b>не</b> разметка <br/> & &amp; &#x41; ]]> </td></table>> }; digraph {",
      u"управляющие\x01\x02\x1b[31m\x7f символы\r\n\tи\x0bтабуляция",
      u"одинокая половина \xd800 пары \xdfff и \xfffe \xffff",
      std::u16string(5000, u'Щ') + u" очень длинный текст",
      u"emoji 🙂 и CJK 漢字 и RTL \x202e обратно",
  };
  return texts;
}

// Every location and answer holds one of the hostile texts.
inline QuestBuilder HostileMapQuest() {
  QuestBuilder quest;
  const auto& texts = HostileTexts();
  quest.Start(1, texts[0]);
  for (size_t k = 1; k < texts.size(); ++k) {
    const int32_t number = static_cast<int32_t>(k) + 1;
    quest.AddLocation(number, texts[k]);
    quest.AddPath(number - 1, number, texts[k - 1]);
  }
  quest.Success(static_cast<int32_t>(texts.size()) + 1, texts.back());
  quest.AddPath(static_cast<int32_t>(texts.size()), static_cast<int32_t>(texts.size()) + 1,
                texts.back());
  return quest;
}

// Nothing at all: the map holds only its legend.
inline QuestBuilder EmptyMapQuest() {
  return QuestBuilder();
}
