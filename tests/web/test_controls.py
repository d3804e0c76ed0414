"""The page's controls against the native transcript of the same game: the
keys (1-8, arrows, Enter, Space, Backspace), step back with "<", and the
restart confirmation."""
import unittest

import harness
import screens
from page import Page

SEED = 5
NAME = "Лена"


def setUpModule():
    global site, browser, page, work
    work, site, browser = harness.open_module("controls", with_demo=True)
    page = Page(browser)


def tearDownModule():
    harness.close_module(site, browser)


def native_screen(tokens):
    """The native transcript's last screen after TOKENS on the demo."""
    events = harness.transcript("demo.qm", work, SEED, NAME, tokens)
    return [e for e in events if e["ev"] == "screen"][-1]


def enabled_answers(screen):
    return [k for k, answer in enumerate(screen["answers"], 1) if answer["enabled"]]


class Controls(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        harness.clear_site_data(browser, site)
        page.open(site.url(seed=SEED, name=NAME))
        page.take_messages()
        page.rest_pointer()  # the highlight is the keys' alone
        self.tokens = []

    def assertPlayed(self, token, where):
        """The page shows the native screen after one more token."""
        self.tokens.append(token)
        page.take_messages()
        want = screens.comparable(native_screen(self.tokens), Page.SHOWS_EMPTY_BLUE)
        shown = screens.comparable(page.screen(), Page.SHOWS_EMPTY_BLUE)
        problems = screens.differences(want, shown)
        if problems:
            self.fail("%s (tokens %s):\n%s" % (where, ",".join(self.tokens), "\n".join(problems)))

    def test_keys_play_as_the_answers_they_stand_for(self):
        page.press("1")
        self.assertPlayed("1", "the key 1")
        page.press("3")
        self.assertPlayed("3", "the key 3")
        # The highlight starts on the first answer that can be taken, and
        # Down moves it to the next one.
        shown = page.screen()
        enabled = enabled_answers(shown)
        self.assertGreaterEqual(len(enabled), 2, "the demo offers two answers here")
        self.assertEqual(page.highlighted(), enabled[0], "the highlight on a new screen")
        page.press("ARROW_DOWN")
        self.assertEqual(page.highlighted(), enabled[1], "Down")
        self.assertEqual(page.focused_answer(), enabled[1], "the focus follows the highlight")
        page.press("ARROW_UP")
        self.assertEqual(page.highlighted(), enabled[0], "Up")
        page.press("ARROW_DOWN")
        page.press("ENTER")
        self.assertPlayed(str(enabled[1]), "Down, Enter")
        highlighted = page.highlighted()
        self.assertIn(highlighted, enabled_answers(page.screen()), "the highlight after Enter")
        page.press("SPACE")
        self.assertPlayed(str(highlighted), "Space")
        page.press("BACKSPACE")
        self.assertPlayed("back", "Backspace")
        page.press("2")
        self.assertPlayed("2", "the key 2 after a step back")

    def test_a_key_for_an_answer_not_on_the_screen_changes_nothing(self):
        page.press("1")
        self.assertPlayed("1", "the key 1")
        count = len(page.screen()["answers"])
        before = page.screen()
        page.press(str(count + 1))
        page.press("8")
        self.assertEqual(page.screen(), before)

    def test_step_back_with_the_button(self):
        self.assertFalse(page.back_button_shown(), "'<' before the first answer")
        for token in ("1", "3", "1"):
            page.perform(token, NAME)
            self.assertPlayed(token, "answer " + token)
        self.assertTrue(page.back_button_shown(), "'<' after an answer")
        page.perform("back", NAME)
        self.assertPlayed("back", "'<'")
        page.perform("back", NAME)
        self.assertPlayed("back", "'<' twice")

    def test_restart_asks_first_and_no_keeps_the_game(self):
        for token in ("1", "3"):
            page.perform(token, NAME)
            self.tokens.append(token)
        before = page.screen()
        page.click_start()
        question = page.dialog()
        self.assertIsNotNone(question, "a restart during a game asks first")
        self.assertEqual(question["text"], "Начать заново? Текущая игра будет потеряна.")
        self.assertEqual(question["buttons"], ["Да", "Нет"])
        self.assertEqual(question["default"], "Нет")
        page.answer_dialog_with_key("ENTER")
        self.assertIsNone(page.dialog())
        self.assertEqual(page.screen(), before, "Enter, 'Нет', keeps the game")
        page.click_start()
        page.answer_dialog("Нет")
        self.assertEqual(page.screen(), before, "'Нет' keeps the game")
        page.click_start()
        page.answer_dialog("Да")
        page.answer_name(NAME)
        self.assertPlayed("start", "'Да' starts a new game")
        self.assertFalse(page.back_button_shown(), "'<' in the new game")

    def test_the_story_log_holds_every_text_and_the_answers_chosen(self):
        tokens = ["1", "3", "1", "back", "2"]
        for token in tokens:
            page.perform(token, NAME)
            self.tokens.append(token)
        events = harness.transcript("demo.qm", work, SEED, NAME, tokens)
        screens_shown = [e for e in events if e["ev"] == "screen"]
        log = page.story_log().replace("\r", "")
        # Each screen's story, and between them the answer that led on; a
        # step back takes its answer and text out of the log again.
        expected = [screens_shown[0]["text"]]
        for before, token, after in zip(screens_shown, tokens, screens_shown[1:]):
            if token == "back":
                del expected[-2:]
                continue
            answer = before["answers"][int(token) - 1]["text"]
            expected.append("> " + answer[2:] if answer.startswith("- ") else answer)
            expected.append(after["text"])
        position = 0
        for part in expected:
            part = part.replace("\r", "").strip()
            found = log.find(part, position)
            self.assertGreaterEqual(found, 0, "the log lacks %r after %r" % (part, log[:position]))
            position = found + len(part)
        self.assertEqual(log[position:].strip(), "", "the log ends with the last screen")


if __name__ == "__main__":
    unittest.main()
