"""The page's layout on a wide screen and on a phone held upright, with the
demo and with a crowded quest (eight three-line answers, twelve long panel
lines): story, panel and answers never overlap, the highlighted answer is in
view, and on the phone the panel is under the story and every answer can be
touched (44 px high at least). The screenshots stay in the output folder."""
import unittest

import harness
from page import Page

NAME = "Лена"
SCREENS = [("wide", 1280, 800, False), ("phone", 390, 844, True)]


def crowded_quest():
    """Eight answers of about three lines each on the wide screen, twelve
    parameters whose panel lines wrap."""
    answer = ("свернуть с тропы к старому колодцу, где по слухам прячут ключ, и осмотреть "
              "каменную кладку вокруг него при свете фонаря, пока не стемнело совсем и ветер "
              "не задул огонь; потом вернуться на дорогу к маяку")
    shown = list(range(1, 13))
    gates = {str(i): {"GateMin": 0, "GateMax": 100} for i in shown}
    return {
        "Parameters": {str(i): {
            "Active": 1, "Max": 100, "StartRange": "[%d]" % (7 * i),
            "ViewStrings": {"1": {"From": 0, "To": 100, "Text":
                                  "Строка панели номер %d, нарочно длинная, чтобы переноситься "
                                  "на узком экране: <> из ста" % i}}} for i in shown},
        "Locations": {
            "1": {"Number": 1, "IsStart": 1, "Texts": {"1": "Перекрёсток восьми дорог. " * 12}},
            "2": {"Number": 2, "IsSuccess": 1, "Texts": {"1": "Победа"}}},
        "Paths": {str(k): {"FromLocation": 1, "ToLocation": 2, "ShowOrder": k,
                           "AnswerText": "Дорога %d: %s" % (k, answer), "Deltas": gates}
                  for k in range(1, 9)},
    }


def setUpModule():
    global site, browser, page, work
    work, site, browser = harness.open_module("layout")
    site.add("crowded.qm", harness.build_quest(crowded_quest(), "crowded.qm", work))
    page = Page(browser)


def tearDownModule():
    harness.close_module(site, browser)


def overlap(a, b):
    """The area two rectangles share (a fraction of a pixel is rounding)."""
    width = min(a["right"], b["right"]) - max(a["left"], b["left"])
    height = min(a["bottom"], b["bottom"]) - max(a["top"], b["top"])
    return max(width, 0) * max(height, 0) if width > 0.5 and height > 0.5 else 0


def inside(inner, outer):
    return (inner["top"] >= outer["top"] - 0.5 and inner["bottom"] <= outer["bottom"] + 0.5 and
            inner["left"] >= outer["left"] - 0.5 and inner["right"] <= outer["right"] + 0.5)


class Layout(unittest.TestCase):

    def check_layout(self, label, phone):
        boxes = page.boxes()
        for a, b in (("story", "panel"), ("story", "answers"), ("panel", "answers")):
            self.assertEqual(overlap(boxes[a], boxes[b]), 0,
                             "%s: %s and %s overlap: %s, %s" % (label, a, b, boxes[a], boxes[b]))
        view = boxes["viewport"]
        self.assertLessEqual(boxes["page_width"], view["right"] + 0.5,
                             label + ": the page is wider than the screen")
        if phone:
            self.assertGreaterEqual(boxes["panel"]["top"], boxes["story"]["bottom"] - 0.5,
                                    label + ": the panel is under the story")
            for k, answer in enumerate(boxes["buttons"], 1):
                self.assertGreaterEqual(answer["bottom"] - answer["top"], 44,
                                        "%s: answer %d is too small to touch" % (label, k))

    def check_highlight_in_view(self, label):
        boxes = page.boxes()
        self.assertIsNotNone(boxes["highlighted"], label + ": an answer is highlighted")
        highlighted = boxes["highlighted"]
        self.assertTrue(inside(highlighted, boxes["viewport"]),
                        "%s: the highlighted answer %s is out of the screen" % (label, highlighted))
        self.assertTrue(inside(highlighted, boxes["answers_visible"]),
                        "%s: the highlighted answer %s is scrolled out of its box %s" %
                        (label, highlighted, boxes["answers_visible"]))

    def test_no_overlap_and_the_highlight_in_view(self):
        for screen, width, height, phone in SCREENS:
            harness.set_viewport(browser, width, height, mobile=phone)
            for quest, seed in (("demo.qm", 5), ("crowded.qm", 1)):
                label = "%s on the %s screen (%dx%d)" % (quest, screen, width, height)
                with self.subTest(label):
                    harness.clear_site_data(browser, site)
                    page.open(site.url(quest=quest, seed=seed, name=NAME))
                    page.take_messages()
                    stem = quest.removesuffix(".qm")
                    browser.save_screenshot(str(harness.OUT / ("%s-%dx%d.png" %
                                                               (stem, width, height))))
                    if quest == "crowded.qm" and not phone:
                        self.assertEqual(page.answer_line_counts(), [3] * 8,
                                         label + ": eight answers of three lines")
                    self.check_layout(label, phone)
                    self.check_highlight_in_view(label)
                    # The last answer highlighted from the keys is brought
                    # into view.
                    for _ in range(len(page.screen()["answers"]) - 1):
                        page.press("ARROW_DOWN")
                    self.check_highlight_in_view(label + ", the last answer highlighted")
                    if quest == "crowded.qm":
                        browser.save_screenshot(str(harness.OUT / ("%s-%dx%d-last.png" %
                                                                   (stem, width, height))))
        harness.set_viewport(browser, 1280, 800)


if __name__ == "__main__":
    unittest.main()
