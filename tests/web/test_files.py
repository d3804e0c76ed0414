"""Files given to the page: a damaged quest, a file that is not a quest and
an empty file are each refused with the window's message, and the quest in
play still plays; and the page loads nothing from elsewhere."""
import re
import unittest
import urllib.parse

import harness
import screens
from page import Page

SEED = 5
NAME = "Лена"


def setUpModule():
    global site, browser, page, work
    work, site, browser = harness.open_module("files", with_demo=True)
    page = Page(browser)


def tearDownModule():
    harness.close_module(site, browser)


def bad_files():
    demo = (harness.PAGE / "demo.qm").read_bytes()
    return [
        ("damaged", "Маяк, обрезанный.qm", demo[:300]),
        ("not a quest", "заметки.txt", ("Это не квест, а заметки к нему.\n" * 40).encode()),
        ("empty", "пустой.qm", b""),
    ]


def without_folders(message, name):
    """The message with any folder before the file's name left out: the
    page keeps a chosen file where it likes, the tool where it was run."""
    return re.sub(r"[^\s«]*/(?=%s)" % re.escape(name), "", message)


def native_screen(tokens):
    events = harness.transcript("demo.qm", work, SEED, NAME, tokens)
    return [e for e in events if e["ev"] == "screen"][-1]


class Files(unittest.TestCase):
    maxDiff = None

    def assertScreenIs(self, expected, where):
        want = screens.comparable(expected, Page.SHOWS_EMPTY_BLUE)
        shown = screens.comparable(page.screen(), Page.SHOWS_EMPTY_BLUE)
        problems = screens.differences(want, shown)
        if problems:
            self.fail(where + ":\n" + "\n".join(problems))

    def test_a_bad_file_gives_the_windows_message_and_the_game_goes_on(self):
        harness.clear_site_data(browser, site)
        page.open(site.url(seed=SEED, name=NAME))
        page.take_messages()
        tokens = ["1"]
        page.perform("1", NAME)
        for label, name, content in bad_files():
            with self.subTest(label):
                path = work / name
                path.write_bytes(content)
                expected = harness.transcript(name, work)[0]
                self.assertEqual(expected["ev"], "msg")
                page.load_quest_file(path)
                shown = page.take_messages()
                self.assertEqual(len(shown), 1, "%s: one message" % label)
                self.assertEqual(without_folders(shown[0], name), expected["text"])
                # The window empties the panel before it reads a quest, and a
                # quest that fails leaves it so until the next move.
                self.assertScreenIs(dict(native_screen(tokens), panel=""),
                                    label + ": the game in play")
                tokens.append("1")
                page.perform("1", NAME)
                self.assertScreenIs(native_screen(tokens), label + ": the game plays on")
        self.assertEqual(harness.console_errors(browser), [])

    def test_the_page_loads_nothing_from_elsewhere(self):
        harness.clear_site_data(browser, site)
        page.open(site.url(seed=SEED, name=NAME))
        page.take_messages()
        page.perform("1", NAME)
        loaded = browser.execute_script(
            "return performance.getEntries().map(e => e.name).filter(n => /^[a-z]+:/.test(n))")
        self.assertTrue(loaded, "the page's loads are listed")
        elsewhere = [name for name in loaded
                     if urllib.parse.urlsplit(name).scheme not in ("data", "blob") and
                     not name.startswith(site.origin + "/")]
        self.assertEqual(elsewhere, [])


if __name__ == "__main__":
    unittest.main()
