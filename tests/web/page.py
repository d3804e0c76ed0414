"""The page as the tests drive it. What the page promises to tests and
outside tools (its URL parameters and the ids `story`, `panel`, `answers`,
`caption`, answer buttons, `span.value`) is read directly; everything else
the tests need of its markup (the start and "<" buttons, its dialogs, the
file inputs, the export of a save) is named in CONTROLS below and used only
here, so that a change of the page's markup is mended in this one place."""
import time

from selenium.common.exceptions import JavascriptException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

# The page's own controls, beyond the promised ids (CSS selectors).
CONTROLS = {
    "start": "#start",
    "back": "#back",
    "quest_input": "#quest-file",
    "save_input": "#save-file",
    "export": "#save",
    "log": "#log",
    "highlighted": "#answers button.highlighted",
}

# The page's dialogs: a question (Да/Нет), the name box, a message box and
# the story log; each an HTML dialog, open while shown.
READ_DIALOG = """
const open = id => { const d = document.getElementById(id); return d && d.open ? d : null; };
const focused = document.activeElement;
let d;
if ((d = open('question'))) return {kind: 'question',
  text: d.querySelector('.question-text').textContent,
  buttons: [...d.querySelectorAll('button')].map(b => b.textContent),
  default: focused && d.contains(focused) ? focused.textContent : null};
if ((d = open('name-box'))) return {kind: 'name', text: d.querySelector('label').textContent,
  buttons: [...d.querySelectorAll('button')].map(b => b.textContent), default: null};
if ((d = open('log-box'))) return {kind: 'log', text: d.querySelector('.log-text').innerText,
  buttons: [...d.querySelectorAll('button')].map(b => b.textContent), default: null};
if ((d = open('message'))) return {kind: 'message',
  text: d.querySelector('.message-text').textContent, buttons: ['OK'], default: null};
return null;
"""
DIALOG_IDS = {"question": "question", "name": "name-box", "log": "log-box", "message": "message"}

# The screen as the transcript writes it, read from the promised ids: the
# story's text (a <br> is a line break) with its blue spans counted in
# UTF-16 units from 1, the panel's text, and the answers.
READ_SCREEN = """
const story = document.getElementById('story');
let text = '';
const blue = [];
const walk = node => {
  for (const child of node.childNodes) {
    if (child.nodeType === Node.TEXT_NODE) {
      text += child.data;
    } else if (child.nodeName === 'BR') {
      text += '\\n';
    } else if (child.nodeType === Node.ELEMENT_NODE) {
      const start = text.length;
      walk(child);
      if (child.matches('span.value')) blue.push([start + 1, text.length - start]);
    }
  }
};
walk(story);
return {
  caption: document.getElementById('caption').textContent,
  text: text,
  blue: blue,
  panel: document.getElementById('panel').textContent,
  answers: [...document.querySelectorAll('#answers button')]
    .filter(b => b.offsetParent !== null)
    .map(b => ({text: b.textContent, enabled: !b.disabled})),
};
"""

# Rectangles of the promised boxes, the answers and the highlighted one (its
# selector the argument), in CSS pixels of the viewport; the part of the
# answer list in view.
READ_BOXES = """
const box = e => { const r = e.getBoundingClientRect();
  return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; };
const answers = document.getElementById('answers');
const buttons = [...answers.querySelectorAll('button')].filter(b => b.offsetParent !== null);
const focused = answers.querySelector(arguments[0]);
let visible = box(answers);
for (let e = answers; e; e = e.parentElement) {
  const style = getComputedStyle(e);
  if (/(auto|scroll|hidden)/.test(style.overflowY + style.overflowX)) {
    const r = box(e);
    visible = {left: Math.max(visible.left, r.left), top: Math.max(visible.top, r.top),
               right: Math.min(visible.right, r.right), bottom: Math.min(visible.bottom, r.bottom)};
  }
}
return {
  story: box(document.getElementById('story')),
  panel: box(document.getElementById('panel')),
  answers: box(answers),
  answers_visible: visible,
  buttons: buttons.map(box),
  highlighted: focused && box(focused),
  viewport: {left: 0, top: 0, right: innerWidth, bottom: innerHeight},
  page_width: document.documentElement.scrollWidth,
};
"""

KEYS = {"ENTER": Keys.ENTER, "SPACE": Keys.SPACE, "BACKSPACE": Keys.BACKSPACE,
        "ARROW_UP": Keys.ARROW_UP, "ARROW_DOWN": Keys.ARROW_DOWN}


class Page:
    # Whether an empty blue range of the transcript is an empty span here.
    SHOWS_EMPTY_BLUE = True

    def __init__(self, driver):
        self.driver = driver

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    # --- Opening -------------------------------------------------------
    def open(self, url):
        self.driver.get(url)
        self.wait_ready()

    def reload(self):
        self.driver.refresh()
        self.wait_ready()

    def wait_until(self, script, what, timeout=20, *args):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if self.js(script, *args):
                    return
            except JavascriptException:
                pass
            time.sleep(0.01)
        raise TimeoutError("the page did not %s in %d s" % (what, timeout))

    def settle(self):
        """Lets the page finish what an answer to its dialog set off: the
        dialog's close event and the engine call after it come in tasks of
        their own, which all run before the next frame's timer."""
        self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "requestAnimationFrame(() => setTimeout(done, 0));")

    def wait_ready(self):
        """Until the page has started up and played its address's script,
        or waits in a dialog."""
        self.wait_until("return document.documentElement.dataset.ready === 'true' || "
                        "!!document.querySelector('dialog[open]')", "start up")

    # --- Reading -------------------------------------------------------
    def screen(self):
        return self.js(READ_SCREEN)

    def boxes(self):
        return self.js(READ_BOXES, CONTROLS["highlighted"])

    def highlighted(self):
        """The number of the highlighted answer, or None."""
        return self.js("const b = [...document.querySelectorAll('#answers button')];"
                       "const k = b.indexOf(document.querySelector(arguments[0]));"
                       "return k < 0 ? null : k + 1;", CONTROLS["highlighted"])

    def focused_answer(self):
        """The number of the answer that has the keyboard focus, or None."""
        return self.js("const b = [...document.querySelectorAll('#answers button')];"
                       "const k = b.indexOf(document.activeElement); return k < 0 ? null : k + 1;")

    def answer_line_counts(self):
        return self.js(
            "return [...document.querySelectorAll('#answers button')].map(b => {"
            "const s = getComputedStyle(b); const line = parseFloat(s.lineHeight) || "
            "parseFloat(s.fontSize) * 1.2; return Math.round((b.clientHeight - "
            "parseFloat(s.paddingTop) - parseFloat(s.paddingBottom)) / line); })")

    def shown(self, control):
        return self.js("const e = document.querySelector(arguments[0]);"
                       "return !!e && !e.hidden && e.offsetParent !== null && !e.disabled;",
                       CONTROLS[control])

    def back_button_shown(self):
        """Whether "<" can be pressed (shown and not greyed)."""
        return self.shown("back")

    # --- Playing -------------------------------------------------------
    def answer_buttons(self):
        return [b for b in self.driver.find_elements(By.CSS_SELECTOR, "#answers button")
                if b.is_displayed()]

    def perform(self, token, name):
        """One token of scripted play by clicking; False when the page
        offers no such click (the transcript's "ignored")."""
        if token == "start":
            if not self.shown("start"):
                return False
            self.click_start()
            dialog = self.dialog()
            if dialog and dialog["kind"] == "question":
                self.answer_dialog("Да")
            self.answer_name(name)
            return True
        if token == "back":
            if not self.back_button_shown():
                return False
            self.click("back")
            return True
        buttons = self.answer_buttons()
        k = int(token)
        if k > len(buttons) or not buttons[k - 1].is_enabled():
            if k <= len(buttons):
                buttons[k - 1].click()  # a greyed answer takes no click
            return False
        buttons[k - 1].click()
        return True

    def rest_pointer(self):
        """Moves the mouse off the answers: the highlight follows the mouse,
        and a pointer left over an answer would move it (and the saved
        game's highlight) as the page redraws."""
        ActionChains(self.driver).move_to_element(
            self.driver.find_element(By.ID, "caption")).perform()
        self.settle()

    def press(self, key):
        ActionChains(self.driver).send_keys(KEYS.get(key, key)).perform()

    def click(self, control):
        self.driver.find_element(By.CSS_SELECTOR, CONTROLS[control]).click()

    def click_start(self):
        self.click("start")
        self.settle()  # a question puts the focus on its default a task later

    # --- The page's dialogs ----------------------------------------------
    def dialog(self):
        """The dialog shown: {kind, text, buttons, default}, or None. Kinds:
        question, name, message, log."""
        return self.js(READ_DIALOG)

    def dialog_element(self, kind):
        return self.driver.find_element(By.ID, DIALOG_IDS[kind])

    def answer_dialog_with_key(self, key):
        """Answers the question shown with a key (Enter: its default)."""
        kind = self.dialog()["kind"]
        self.press(key)
        self.wait_until("return !document.getElementById(arguments[0]).open",
                        "close its dialog", 5, DIALOG_IDS[kind])
        self.settle()

    def answer_dialog(self, label):
        dialog = self.dialog()
        if dialog is None:
            raise AssertionError("no dialog to answer " + label)
        for button in self.dialog_element(dialog["kind"]).find_elements(By.TAG_NAME, "button"):
            if button.text == label:
                button.click()
                self.wait_until("return !document.getElementById(arguments[0]).open",
                                "close its dialog", 5, DIALOG_IDS[dialog["kind"]])
                self.settle()
                self.wait_ready()
                return
        raise AssertionError("the dialog %r has no button %r" % (dialog["text"], label))

    def answer_name(self, name):
        """Types NAME into the name box when the page asks for it."""
        dialog = self.dialog()
        if dialog is None or dialog["kind"] != "name":
            return
        field = self.dialog_element("name").find_element(By.TAG_NAME, "input")
        field.clear()
        field.send_keys(name, Keys.ENTER)
        self.wait_until("return !document.getElementById('name-box').open", "take the name", 5)
        self.settle()

    def take_messages(self):
        """The texts of the message boxes shown, each answered with OK."""
        texts = []
        while True:
            dialog = self.dialog()
            if dialog is None or dialog["kind"] != "message":
                return texts
            texts.append(dialog["text"])
            self.dialog_element("message").find_element(By.CSS_SELECTOR, "button").click()

    def story_log(self):
        """The story log's text as the page shows it; the log is closed again."""
        self.click("log")
        text = self.dialog()["text"]
        self.answer_dialog("Закрыть")
        return text

    # --- Files ---------------------------------------------------------
    def give_file(self, control, path):
        """Picks PATH in a file input, and waits until the page has read it:
        its screen changed or a message is shown."""
        before = self.screen()
        self.driver.find_element(By.CSS_SELECTOR, CONTROLS[control]).send_keys(str(path))
        deadline = time.time() + 10
        while time.time() < deadline:
            if self.dialog() is not None or self.screen() != before:
                return
            time.sleep(0.01)
        raise TimeoutError("the page did not read " + str(path))

    def load_quest_file(self, path):
        self.give_file("quest_input", path)

    def import_save(self, path):
        self.give_file("save_input", path)

    def export_save(self, timeout=10):
        """Exports the game; the file the browser downloaded."""
        folder = self.driver.downloads
        before = set(folder.iterdir())
        self.click("export")
        deadline = time.time() + timeout
        while time.time() < deadline:
            new = [p for p in set(folder.iterdir()) - before
                   if not p.name.endswith((".crdownload", ".tmp"))]
            if new:
                time.sleep(0.1)  # the download's last bytes
                return new[0]
            time.sleep(0.05)
        raise TimeoutError("no save was downloaded")
