"""Scripted play in the page gives the native transcript's screens, screen by
screen, for every case the other builds are compared on; and a game given
in the address (`answers`) ends on the transcript's last screen."""
import os
import unittest

import harness
import screens
from cases import windows_compare_cases
from page import Page


# ROZEZ_WEB_SHARD "K/N" takes every N-th case from the K-th: ctest runs the
# shards side by side, each with its own browser and folders.
SHARD, SHARDS = map(int, os.environ.get("ROZEZ_WEB_SHARD", "1/1").split("/"))


def my_cases():
    return windows_compare_cases(harness.PAGE / "demo.qm")[SHARD - 1::SHARDS]


def setUpModule():
    global site, browser, page, work
    work, site, browser = harness.open_module("scripted-play-%d" % SHARD)
    page = Page(browser)


def tearDownModule():
    harness.close_module(site, browser)


def steps_of(events, tokens):
    """The transcript cut at its tokens: the messages and the first screen,
    then for each token None when it was ignored, else the messages and the
    screen that followed it."""
    events = [e for e in events if e["ev"] != "end"]
    position = 0

    def next_screen():
        nonlocal position
        messages = []
        while events[position]["ev"] == "msg":
            messages.append(events[position]["text"])
            position += 1
        screen = events[position]
        assert screen["ev"] == "screen", screen
        position += 1
        return messages, screen

    first = next_screen()
    steps = []
    for token in tokens:
        if events[position]["ev"] == "ignored":
            assert events[position]["token"] == token
            position += 1
            steps.append(None)
        else:
            steps.append(next_screen())
    assert position == len(events), events[position:]
    return first, steps


class ScriptedPlay(unittest.TestCase):
    maxDiff = None

    def assertScreen(self, expected, where):
        want = screens.comparable(expected, keep_empty_blue=Page.SHOWS_EMPTY_BLUE)
        shown = screens.comparable(page.screen(), keep_empty_blue=Page.SHOWS_EMPTY_BLUE)
        problems = screens.differences(want, shown)
        if problems:
            self.fail("%s:\n%s" % (where, "\n".join(problems)))

    def assertMessages(self, expected, where):
        self.assertEqual(page.take_messages(), expected, where)

    def test_every_compared_case_screen_by_screen(self):
        for label, quest, source, seed, name, tokens in my_cases():
            with self.subTest(label):
                site.add(quest, source)
                harness.clear_site_data(browser, site)
                (work / quest).write_bytes(source.read_bytes())
                events = harness.transcript(quest, work, seed, name, tokens)
                first, steps = steps_of(events, tokens)
                page.open(site.url(quest=quest, seed=seed, name=name))
                # A page opened with a script answers the message boxes of
                # its start at once, as the transcript does; the boxes of the
                # clicks after it are shown.
                page.take_messages()
                self.assertScreen(first[1], label + ", the first screen")
                last = first[1]
                for number, (token, step) in enumerate(zip(tokens, steps), 1):
                    where = "%s, token %d (%s)" % (label, number, token)
                    performed = page.perform(token, name)
                    self.assertEqual(performed, step is not None,
                                     where + ": performed by the page, ignored by the transcript"
                                     if performed else where + ": not performable in the page")
                    if step is None:
                        self.assertScreen(last, where + ", an ignored token")
                        continue
                    self.assertMessages(step[0], where)
                    self.assertScreen(step[1], where)
                    last = step[1]
                self.assertEqual(harness.console_errors(browser), [], label)

    def test_a_game_given_in_the_address_ends_on_the_transcripts_last_screen(self):
        label, quest, source, seed, name, tokens = my_cases()[0]
        site.add(quest, source)
        (work / quest).write_bytes(source.read_bytes())
        events = harness.transcript(quest, work, seed, name, tokens)
        last = [e for e in events if e["ev"] == "screen"][-1]
        harness.clear_site_data(browser, site)
        page.open(site.url(quest=quest, seed=seed, name=name, answers=",".join(tokens)))
        page.take_messages()
        self.assertScreen(last, label + " given in the address")


if __name__ == "__main__":
    unittest.main()
