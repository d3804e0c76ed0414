"""Saves between the page and the desktop: a save exported from the page is
the file the desktop writes for the same game and continues there; a
desktop save imported into the page continues to the same screen; the
page's autosave is offered again after a reload."""
import unittest

import harness
import screens
from page import Page

SEED = 3
NAME = "Лена"
# Moves that end on a screen with answers to choose (not a "Далее" wait), so
# that the desktop's autosave after the last answer is that screen's game.
PAGE_MOVES = ["1", "2", "1", "1", "1"]
DESKTOP_MOVES = ["2", "1", "3", "1"]
CONTINUE_QUESTION = "Эта игра не закончена. Продолжить её?\n(«Нет» — начать заново.)"


def setUpModule():
    global site, browser, page, work
    work, site, browser = harness.open_module("saves", with_demo=True)
    page = Page(browser)


def tearDownModule():
    harness.close_module(site, browser)


def desktop_play(moves, data, answer_continue=None):
    """`rozez-quest play` on the demo with MOVES typed in (after "д" or "н"
    to the continue question when ANSWER_CONTINUE is given); its output and
    the autosave it left."""
    typed = ([answer_continue] if answer_continue else []) + list(moves)
    output = harness.native("play", "demo.qm", "--seed", SEED, "--name", NAME, cwd=work,
                            data=data, stdin="".join(m + "\n" for m in typed))
    saves = sorted((data / "rozez-adored/autosave").glob("*.save"))
    return output, saves


def last_native_screen(tokens):
    events = harness.transcript("demo.qm", work, SEED, NAME, tokens)
    return [e for e in events if e["ev"] == "screen"][-1]


class Saves(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        harness.clear_site_data(browser, site)

    def assertScreenIs(self, expected, where):
        want = screens.comparable(expected, Page.SHOWS_EMPTY_BLUE)
        shown = screens.comparable(page.screen(), Page.SHOWS_EMPTY_BLUE)
        problems = screens.differences(want, shown)
        if problems:
            self.fail(where + ":\n" + "\n".join(problems))

    def test_a_page_save_is_the_desktops_file_and_continues_there(self):
        page.open(site.url(seed=SEED, name=NAME))
        page.take_messages()
        # By keys, as the desktop's terminal plays: the saved highlight is
        # where the keys left it, not where the mouse rests.
        page.rest_pointer()
        for token in PAGE_MOVES:
            page.press(token)
        self.assertScreenIs(last_native_screen(PAGE_MOVES), "the page's game")
        exported = page.export_save()
        self.assertTrue(exported.name.endswith(".save"), exported.name)

        data = harness.scratch("saves-desktop-data")
        _, saves = desktop_play(PAGE_MOVES, data)
        self.assertEqual(len(saves), 1, "the desktop autosaved its game")
        self.assertEqual(exported.read_bytes(), saves[0].read_bytes(),
                         "the page's save and the desktop's, byte for byte")

        # The desktop continues the page's file as its own unfinished game.
        saves[0].write_bytes(exported.read_bytes())
        output, _ = desktop_play([], data, answer_continue="д")
        self.assertIn("Эта игра не закончена. Продолжить её?", output)
        self.assertNotIn("Не удалось восстановить", output)
        story = page.screen()["text"].replace("\r\n", "\n")
        self.assertIn(story.split("\n")[0], output, "the desktop shows the page's screen")

    def test_a_desktop_save_continues_in_the_page(self):
        data = harness.scratch("saves-desktop-data")
        _, saves = desktop_play(DESKTOP_MOVES, data)
        self.assertEqual(len(saves), 1, "the desktop autosaved its game")
        desktop_save = work / "Партия с рабочего стола.save"
        desktop_save.write_bytes(saves[0].read_bytes())

        page.open(site.url(seed=SEED, name=NAME))
        page.take_messages()
        page.perform("1", NAME)  # a game in play is replaced by the save
        page.import_save(desktop_save)
        self.assertEqual(page.take_messages(), [])
        self.assertScreenIs(last_native_screen(DESKTOP_MOVES), "the imported save")
        self.assertTrue(page.back_button_shown(), "'<' after a restore")
        for token in ("2", "back", "1"):
            page.perform(token, NAME)
        self.assertScreenIs(last_native_screen(DESKTOP_MOVES + ["2", "back", "1"]),
                            "the imported game played on")

    def test_the_autosave_is_offered_after_a_reload(self):
        # Without a script the page plays as the window: the start button
        # asks for the name, and every answer is autosaved.
        page.open(site.url())
        self.assertIsNone(page.dialog(), "a quest without an autosave opens quietly")
        page.click_start()
        page.answer_name(NAME)
        page.take_messages()
        # Tavern, pier, tavern, whatever the clock's seed: no "Далее" wait,
        # during which the autosave holds the game before the waiting turn.
        for token in ("1", "3", "1"):
            self.assertTrue(page.perform(token, NAME), token)
        played = page.screen()
        self.assertEqual(len(played["answers"]), 3, "the tavern's answers")
        page.reload()
        question = page.dialog()
        self.assertIsNotNone(question, "the unfinished game is offered after a reload")
        self.assertEqual(question["text"], CONTINUE_QUESTION)
        page.answer_dialog("Да")
        page.take_messages()
        self.assertEqual(page.screen(), played, "'Да' continues the game")
        self.assertTrue(page.back_button_shown(), "'<' in the continued game")

        # "Нет" starts afresh; until its first answer the autosave keeps the
        # game given up.
        page.reload()
        page.answer_dialog("Нет")
        page.answer_name(NAME)
        page.take_messages()
        self.assertFalse(page.back_button_shown(), "'<' in the new game")
        page.reload()
        self.assertEqual(page.dialog()["text"], CONTINUE_QUESTION,
                         "the game given up is kept until the new game's first answer")
        page.answer_dialog("Да")
        page.take_messages()
        self.assertEqual(page.screen(), played, "the game given up, continued")


if __name__ == "__main__":
    unittest.main()
