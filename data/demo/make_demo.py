#!/usr/bin/env python3
"""Writes demo.json, the source of the demo quest "Огонь на Сером мысу".

demo.json is what the build compiles ("rozez-quest build demo.json -o
demo.qm"); this script is the readable form it is generated from. Edit the
story here and run the script again:

    python3 data/demo/make_demo.py

Every path carries a gate band for every active parameter (the model's
default band 0..1 would close a path as soon as a value exceeds 1), so the
helpers below fill the full range in and narrow it where a path asks.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

OIL, STRENGTH, HOURS, COINS, KEY = 1, 2, 3, 4, 5

PARAMETERS = {
    OIL: dict(Min=0, Max=10, StartRange="[0]", CriticalKind=0, ShowAtZero=1,
              Name="Масло", CriticalMessage="",
              ViewStrings=[(0, 0, "Бидон пуст"), (1, 10, "Масло в бидоне: <> л")]),
    STRENGTH: dict(Min=0, Max=10, StartRange="[5h7]", CriticalKind=1, CriticalAtMin=1,
                   ShowAtZero=1, Name="Силы",
                   CriticalMessage="Ноги больше не держат вас, <Ranger>. Вы садитесь на "
                                   "мокрый камень передохнуть на минутку и просыпаетесь "
                                   "только утром, когда всё уже кончено.",
                   ViewStrings=[(0, 2, "Силы на исходе: <>"), (3, 6, "Силы: <>"),
                                (7, 10, "Полны сил: <>")]),
    HOURS: dict(Min=0, Max=8, StartRange="[8]", CriticalKind=1, CriticalAtMin=1,
                ShowAtZero=1, Name="Время",
                CriticalMessage="Из темноты доносится треск дерева и крики. Шхуна не увидела "
                                "огня и легла на рифы у Серого мыса. Вы опоздали.",
                ViewStrings=[(0, 8, "До подхода шхуны: <> ч.")]),
    COINS: dict(Min=0, Max=50, StartRange="[4h7]", CriticalKind=0, ShowAtZero=1,
                Name="Монеты", CriticalMessage="",
                ViewStrings=[(0, 0, "Карманы пусты"), (1, 50, "Монет: <>")]),
    KEY: dict(Min=0, Max=1, StartRange="[0]", CriticalKind=0, ShowAtZero=0,
              Name="Ключ", CriticalMessage="",
              ViewStrings=[(1, 1, "Ключ от маяка при вас")]),
}

LOCATIONS = []
PATHS = []


def location(number, name, texts, kind="", deltas=None, **extra):
    LOCATIONS.append(dict(number=number, name=name, texts=texts, kind=kind,
                          deltas=deltas or {}, extra=extra))


def path(source, target, answer, result="", deltas=None, gates=None, **extra):
    PATHS.append(dict(source=source, target=target, answer=answer, result=result,
                      deltas=deltas or {}, gates=gates or {}, extra=extra))


# --- The story -----------------------------------------------------------

location(1, "Причал", ["""Ветер рвёт с залива клочья пены, и рыбачьи лодки бьются о сваи. Старый смотритель маяка на Сером мысу слёг с лихорадкой, а этой ночью с юга идёт шхуна «Стриж» — и без огня на мысу она не найдёт прохода между рифами.<br><br>Вы, <Ranger>, единственный, кто знает дорогу к маяку. Но дверь маяка заперта, а бак фонаря, говорят, сух.""",
                          """Вы снова на причале. Волны перехлёстывают через доски, фонари в деревне гаснут один за другим. Шхуна всё ближе."""],
         kind="start")

location(2, "Таверна", ["""В таверне «Кривой якорь» жарко и тесно. Старый рыбак у очага поднимает на вас мутные глаза: «Маяк? Ключ у вдовы смотрителя, что живёт у церкви. Только она его задаром не отдаст».""",
                        """Трактирщик протирает кружки и ворчит, что в такую ночь добрые люди сидят дома. В углу спорят о том, дойдёт ли «Стриж» до утра.""",
                        """У очага поют старую песню про огонь на мысу, который ни разу не гас за сто лет. Кто-то невесело смеётся."""],
         TextByFormula=1, TextFormula="[1..3]")

location(3, "Дом вдовы", ["""Вдова смотрителя встречает вас на пороге со свечой в руке. «Ключ? Есть у меня ключ. Только дрова у меня кончились, а на лекарства мужу нужны деньги».""",
                          """Вдова кутается в шаль у печки. «Ну что, надумали?»"""])

location(4, "Лавка", ["""В лавке старьёвщика пахнет смолой и керосином. Хозяин, не вставая с табурета, кивает на полку с бидонами: «Масло — три монеты бидон. И компас ваш старый куплю, если продадите»."""])

location(5, "Дорога на мыс", ["""Дорога на мыс идёт вдоль обрыва. Ветер толкает в спину, дождь хлещет по лицу. Далеко впереди чернеет башня маяка."""],
         DayCost=1)

location(6, "Развилка", ["""Дорога раздваивается. Напрямик, по скалам, до маяка рукой подать, но камни мокрые и скользкие. В обход, вдоль бухты, безопаснее, но дольше."""])

location(7, "Осыпь", ["""Камень под ногой срывается, и вы летите вниз вместе с осыпью. Очнувшись на дне расщелины с подвёрнутой ногой, вы видите над собой тёмную, так и не зажжённую башню."""],
         kind="fail")

location(8, "Старая дорога", ["""Старая дорога петляет вдоль бухты. Волны добегают до самых колей, и приходится идти по колено в воде."""])

location(9, "Дверь маяка", ["""Вот и маяк. Тяжёлая дубовая дверь заперта на висячий замок, петли покрыты ржавчиной."""])

location(10, "Лестница", ["""Винтовая лестница уходит вверх, в темноту. Вы считаете ступени: сто двенадцать. На каждой площадке в узкое окно видно, как бушует море."""])

location(11, "Фонарная", ["""Наверху, в фонарной, холодно и пусто. Бак фонаря сух, а в вашем бидоне плещется на самом донышке — на ночь этого не хватит.""",
                          """Наверху, в фонарной, холодно и пусто. Бак фонаря сух, но бидон у вас приятно тяжёл: на ночь хватит.""",
                          """Наверху, в фонарной, холодно и пусто. Бак фонаря сух, но масла у вас хватит до самого утра."""],
         TextByFormula=1, TextFormula="([p1] + 1) div 4 + 1")

location(12, "Огонь горит", ["""Фитиль вспыхивает, линзы собирают свет в белый луч, и он уходит в море над рифами. Через полчаса из темноты отвечает корабельный колокол: «Стриж» увидел огонь и поворачивает в проход.<br><br>До подхода шхуны оставалось {[p3]} ч. Утром вся деревня будет знать ваше имя, <Ranger>."""],
         kind="success")

location(13, "Кладовая", ["""В кладовой под лестницей свалены сети, вёсла и пустые ящики. В углу поблёскивает жестяной бидон."""])

location(14, "Сарай", ["""В сарае за домом вдовы — топор и гора сырых чурбаков. Работы тут не меньше чем на час."""])

# Pier.
path(1, 2, "Зайти в таверну «Кривой якорь»")
path(1, 4, "Заглянуть в лавку старьёвщика")
path(1, 5, "Отправиться к маяку", "Вы поднимаете воротник и выходите из деревни.",
     {HOURS: -1}, ShowOrder=9)
# Tavern.
path(2, 2, "Угостить старого рыбака (2 монеты)",
     "Рыбак оживляется: «Ключ у вдовы, это верно. А ещё скажу тебе: в кладовой под лестницей маяка стоит бидон, смотритель всегда держал там запас. Только одного бидона на ночь не хватит».",
     {COINS: -2, STRENGTH: 2, HOURS: -1}, {COINS: (2, None)}, PassLimit=1, ShowOrder=1)
path(2, 3, "Пойти к дому вдовы смотрителя", ShowOrder=2)
path(2, 1, "Вернуться на причал", ShowOrder=9)
# Widow.
path(3, 3, "Заплатить вдове пять монет за ключ",
     "Вдова пересчитывает монеты и снимает с гвоздя тяжёлый ржавый ключ.",
     {COINS: -5, KEY: ("=", 1)}, {COINS: (5, None)}, Condition="[p5] = 0", ShowOrder=1)
path(3, 14, "Предложить наколоть дров", Condition="[p5] = 0", ShowOrder=2)
path(3, 1, "Вернуться на причал", ShowOrder=9)
# Woodshed.
path(14, 3, "Взяться за топор",
     "Через час у стены аккуратная поленница, а руки гудят. Вдова молча протягивает вам ключ.",
     {STRENGTH: -3, HOURS: -1, KEY: ("=", 1)}, PassLimit=1)
path(14, 3, "Передумать")
# Shop.
path(4, 4, "Купить бидон масла (3 монеты)", "Старьёвщик наливает вам полный бидон.",
     {COINS: -3, OIL: 3}, {COINS: (3, None)}, AlwaysShow=1, ShowOrder=1)
path(4, 4, "Продать старый компас (4 монеты)",
     "Старьёвщик долго вертит компас в руках и наконец выкладывает четыре монеты.",
     {COINS: 4}, PassLimit=1, ShowOrder=2)
path(4, 1, "Выйти из лавки", ShowOrder=9)
# Road.
path(5, 6, "Идти дальше", "Через час пути дорога сворачивает к морю.", {HOURS: -1})
path(5, 1, "Вернуться в деревню", "Вы поворачиваете назад, к огням деревни.", {HOURS: -1},
     ShowOrder=9)
# The fork: one answer text, two outcomes drawn by their weights.
path(6, 7, "Спуститься напрямик по скалам", Probability=0.3, ShowOrder=1)
path(6, 9, "Спуститься напрямик по скалам",
     "Вы скользите по мокрым камням, но каждый раз успеваете ухватиться за выступ.",
     {HOURS: -1}, Probability=0.7, ShowOrder=1)
path(6, 8, "Обойти бухту по старой дороге", "Вы сворачиваете к бухте.", {HOURS: -1},
     ShowOrder=2)
path(8, 9, "Брести дальше", "Мокрые, продрогшие, вы выбираетесь к подножию маяка.",
     {HOURS: -1, STRENGTH: -1})
# The door.
path(9, 10, "Отпереть дверь ключом", "Ключ со скрежетом проворачивается в замке.",
     gates={KEY: (1, None)}, AlwaysShow=1, ShowOrder=1)
path(9, 10, "Выбить дверь плечом",
     "Дверь поддаётся только с третьего удара. Плечо ноет нестерпимо.", {STRENGTH: -4},
     ShowOrder=2)
# The stairs lead on by themselves: an automatic path.
path(10, 11, "", "Наверху, под самой крышей, свистит ветер.", {HOURS: -1})
# The lamp room.
path(11, 12, "Залить масло и зажечь фонарь", gates={OIL: (3, None)}, deltas={OIL: -3},
     AlwaysShow=1, ShowOrder=1)
# Every trip down the stairs and back costs time, so a player without oil
# cannot go round in circles: the schooner arrives first.
path(11, 13, "Спуститься в кладовую", "Крутая винтовая лестница отнимает время.", {HOURS: -1},
     ShowOrder=2)
path(13, 11, "Подняться наверх с бидоном", "Бидон почти полон — литра два, не меньше.",
     {OIL: 2}, PassLimit=1, ShowOrder=1)
path(13, 11, "Подняться наверх", "Вы снова карабкаетесь по бесконечным ступеням.",
     {HOURS: -1}, ShowOrder=2)

DESCRIPTION = """Шторм идёт на Серый мыс. Смотритель маяка болен, а этой ночью к рифам подходит шхуна «Стриж».<br><br><Ranger>, только вы можете зажечь огонь на мысу: достаньте ключ от маяка, раздобудьте масла для фонаря и успейте до подхода шхуны. Берегите силы: дорога трудная."""


# --- The model ------------------------------------------------------------

def text(value):
    # Quest files store every text after a line break; the model trims on use.
    return "\r\n" + value


def parameter_json(number, item):
    strings = {str(k + 1): {"From": a, "To": b, "Text": t}
               for k, (a, b, t) in enumerate(item["ViewStrings"])}
    return {
        "Min": item["Min"], "Max": item["Max"], "StartValue": 0,
        "Name": text(item["Name"]), "ViewText": text(item["ViewStrings"][0][2]),
        "CriticalMessage": text(item["CriticalMessage"]),
        "CriticalKind": item["CriticalKind"], "Hidden": 0, "ShowAtZero": item["ShowAtZero"],
        "CriticalAtMin": item.get("CriticalAtMin", 1), "Active": 1,
        "ViewStringCount": len(strings), "ViewStrings": strings,
        "StartRange": item["StartRange"],
    }


def delta_json(number, change=None, gate=None):
    item = PARAMETERS[number]
    low, high = item["Min"], item["Max"]
    if gate:
        low = gate[0] if gate[0] is not None else low
        high = gate[1] if gate[1] is not None else high
    delta = {"GateMin": low, "GateMax": high}
    if isinstance(change, tuple):
        delta.update({"Amount": change[1], "IsAssign": 1})
    elif change:
        delta["Amount"] = change
    return delta


def location_json(item):
    texts = {str(k + 1): t for k, t in enumerate(item["texts"])}
    result = {"Number": item["number"], "Name": text(item["name"]), "Texts": texts,
              "IsStart": int(item["kind"] == "start"), "IsSuccess": int(item["kind"] == "success"),
              "IsFail": int(item["kind"] == "fail")}
    if item["deltas"]:
        result["Deltas"] = {str(n): delta_json(n, c) for n, c in item["deltas"].items()}
    for key, value in item["extra"].items():
        result[key] = text(value) if key == "TextFormula" else value
    return result


def path_json(number, item):
    result = {"Number": number, "FromLocation": item["source"], "ToLocation": item["target"],
              "AnswerText": text(item["answer"]), "ResultText": text(item["result"]),
              "Probability": 1.0, "ShowOrder": 5, "PassLimit": 0,
              "Deltas": {str(n): delta_json(n, item["deltas"].get(n), item["gates"].get(n))
                         for n in PARAMETERS}}
    for key, value in item["extra"].items():
        result[key] = text(value) if key == "Condition" else value
    return result


def quest_json():
    return {
        "QuestDescription": text(DESCRIPTION),
        "QuestSuccessGovMessage": text("Спасибо, <Ranger>!"),
        "QuestTargetName": text("Маяк на Сером мысу"),
        "ToStar": text("Серый мыс"), "ToPlanet": text("Серый мыс"),
        "FromPlanet": text("Рыбачья слобода"), "FromStar": text("Рыбачья слобода"),
        "Ranger": text("Путник"),
        "Parameters": {str(n): parameter_json(n, s) for n, s in PARAMETERS.items()},
        "Locations": {str(k + 1): location_json(s) for k, s in enumerate(LOCATIONS)},
        "Paths": {str(k + 1): path_json(k + 1, s) for k, s in enumerate(PATHS)},
        "LocationCount": len(LOCATIONS),
        "PathCount": len(PATHS),
    }


if __name__ == "__main__":
    with open(os.path.join(HERE, "demo.json"), "w", encoding="utf-8") as out:
        json.dump(quest_json(), out, ensure_ascii=False, indent=1)
        out.write("\n")
