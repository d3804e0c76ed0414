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
    "dialog": "dialog[open]",
    "dialog_text": ".text",
    "dialog_input": "input",
}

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
  panel: document.getElementById('panel').innerText,
  answers: [...document.querySelectorAll('#answers button')]
    .filter(b => b.offsetParent !== null)
    .map(b => ({text: b.textContent, enabled: !b.disabled})),
};
"""

# Rectangles of the promised boxes, the answers and the highlighted one,
# in CSS pixels of the viewport; the part of the answer list in view.
READ_BOXES = """
const box = e => { const r = e.getBoundingClientRect();
  return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; };
const answers = document.getElementById('answers');
const buttons = [...answers.querySelectorAll('button')].filter(b => b.offsetParent !== null);
const focused = buttons.find(b => b === document.activeElement) || null;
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

    # --- Opening -------------------------------------------------------
    def open(self, url):
        self.driver.get(url)
        self.wait_ready()

    def reload(self):
        self.driver.refresh()
        self.wait_ready()

    def wait_ready(self, timeout=20):
        """Until the page shows a screen with answers or a dialog."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if self.driver.execute_script(
                        "return !!document.querySelector(arguments[0]) || "
                        "document.querySelectorAll('#answers button').length > 0 || "
                        "(document.getElementById('story') || {}).textContent > ''",
                        CONTROLS["dialog"]):
                    return
            except JavascriptException:
                pass
            time.sleep(0.02)
        raise TimeoutError("the page showed nothing in %d s" % timeout)

    # --- Reading -------------------------------------------------------
    def screen(self):
        return self.driver.execute_script(READ_SCREEN)

    def boxes(self):
        return self.driver.execute_script(READ_BOXES)

    def highlighted(self):
        """The number of the highlighted (focused) answer, or None."""
        return self.driver.execute_script(
            "const b = [...document.querySelectorAll('#answers button')];"
            "const k = b.indexOf(document.activeElement); return k < 0 ? null : k + 1;")

    def answer_line_counts(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#answers button')].map(b => {"
            "const s = getComputedStyle(b); const line = parseFloat(s.lineHeight) || "
            "parseFloat(s.fontSize) * 1.2; return Math.round((b.clientHeight - "
            "parseFloat(s.paddingTop) - parseFloat(s.paddingBottom)) / line); })")

    def shown(self, control):
        return self.driver.execute_script(
            "const e = document.querySelector(arguments[0]);"
            "return !!e && e.offsetParent !== null && !e.disabled;", CONTROLS[control])

    def back_button_shown(self):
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
            if self.dialog():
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

    def press(self, key):
        ActionChains(self.driver).send_keys(KEYS.get(key, key)).perform()

    def click(self, control):
        self.driver.find_element(By.CSS_SELECTOR, CONTROLS[control]).click()

    def click_start(self):
        self.click("start")

    # --- The page's dialogs ----------------------------------------------
    def dialog(self):
        """The question or prompt shown: its text, buttons and default, or None."""
        found = self.driver.find_elements(By.CSS_SELECTOR, CONTROLS["dialog"])
        if not found:
            return None
        dialog = found[0]
        buttons = dialog.find_elements(By.TAG_NAME, "button")
        focused = self.driver.switch_to.active_element
        return {
            "text": dialog.find_element(By.CSS_SELECTOR, CONTROLS["dialog_text"]).text,
            "buttons": [b.text for b in buttons],
            "default": next((b.text for b in buttons if b == focused), None),
            "input": bool(dialog.find_elements(By.CSS_SELECTOR, CONTROLS["dialog_input"])),
            "element": dialog,
        }

    def answer_dialog(self, label):
        dialog = self.dialog()
        if dialog is None:
            raise AssertionError("no dialog to answer " + label)
        for button in dialog["element"].find_elements(By.TAG_NAME, "button"):
            if button.text == label:
                button.click()
                self.wait_ready()
                return
        raise AssertionError("the dialog %r has no button %r" % (dialog["text"], label))

    def answer_name(self, name):
        """Types NAME into the name box when the page asks for it."""
        dialog = self.dialog()
        if dialog is None or not dialog["input"]:
            return
        field = dialog["element"].find_element(By.CSS_SELECTOR, CONTROLS["dialog_input"])
        field.clear()
        field.send_keys(name, Keys.ENTER)
        self.wait_ready()

    def take_messages(self):
        """The texts of the message boxes shown, each answered with OK."""
        texts = []
        while True:
            dialog = self.dialog()
            if dialog is None or dialog["input"] or len(dialog["buttons"]) != 1:
                return texts
            texts.append(dialog["text"])
            dialog["element"].find_element(By.TAG_NAME, "button").click()

    # --- Files ---------------------------------------------------------
    def load_quest_file(self, path):
        self.driver.find_element(By.CSS_SELECTOR, CONTROLS["quest_input"]).send_keys(str(path))
        self.wait_ready()

    def import_save(self, path):
        self.driver.find_element(By.CSS_SELECTOR, CONTROLS["save_input"]).send_keys(str(path))
        self.wait_ready()

    def export_save(self, timeout=10):
        """Exports the game; the file the browser downloaded."""
        folder = self.driver.downloads
        before = set(folder.iterdir())
        self.click("export")
        deadline = time.time() + timeout
        while time.time() < deadline:
            new = [p for p in set(folder.iterdir()) - before if not p.name.endswith(".crdownload")]
            if new:
                return new[0]
            time.sleep(0.05)
        raise TimeoutError("no save was downloaded")
