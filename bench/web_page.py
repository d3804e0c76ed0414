#!/usr/bin/python3
"""The page's speed and size in headless Chromium, served from 127.0.0.1:

- navigation to the demo's first screen, cold (the server forbids caching
  and every run starts from an empty profile); target 500 ms;
- a click to the next screen drawn (the click's handler and the layout it
  leaves, measured in the page), on the demo (target 5 ms) and on the
  maximal quest of bench/ (target 20 ms);
- every byte the page loads, as sent and gzipped (1.5 MB, 600 KB).

    bench/web_page.py [--page DIR] [--quest-writer PROGRAM] [--runs N] [--clicks N]

DIR is the built page (build/web/page); PROGRAM writes the maximal quest
(build/release/bin/write_maximal_quest). Prints the figures; exits 0
whatever they are: targets are read, not asserted."""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE / "tests/web"))

# Records when the first answer button appears, and the next frame after it.
FIRST_SCREEN_PROBE = """
window.__firstScreen = null;
new MutationObserver((changes, observer) => {
  if (!document.querySelector('#answers button')) return;
  observer.disconnect();
  const shown = performance.now();
  requestAnimationFrame(() => { window.__firstScreen = {shown, frame: performance.now()}; });
}).observe(document, {childList: true, subtree: true});
"""

# One click on the first answer that can be taken, timed from the click to
# the layout of the new screen done; null when no answer can be taken.
TIMED_CLICK = """
const button = [...document.querySelectorAll('#answers button')].find(b => !b.disabled);
if (!button) return null;
const before = performance.now();
button.click();
document.getElementById('answers').getBoundingClientRect();
document.body.offsetHeight;
return performance.now() - before;
"""


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", default=str(SOURCE / "build/web/page"))
    parser.add_argument("--quest-writer",
                        default=str(SOURCE / "build/release/bin/write_maximal_quest"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--clicks", type=int, default=300)
    return parser.parse_args()


def figures(values):
    values = sorted(values)
    return "median %.2f, p90 %.2f, max %.2f" % (
        statistics.median(values), values[int(0.9 * (len(values) - 1))], values[-1])


def first_screen(harness, site, runs):
    """Navigation start to the first screen, each run in a new browser."""
    shown, frames = [], []
    for run in range(runs):
        browser = harness.start_browser("bench-cold")
        try:
            browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": FIRST_SCREEN_PROBE})
            browser.get(site.url(seed=5, name="Лена"))
            result = None
            for _ in range(500):
                result = browser.execute_script("return window.__firstScreen")
                if result:
                    break
                time.sleep(0.01)
            if not result:
                raise RuntimeError("the demo's first screen did not come")
            shown.append(result["shown"])
            frames.append(result["frame"])
            if run == runs - 1:
                loaded = browser.execute_script(
                    "return performance.getEntries().filter(e => e.decodedBodySize !== undefined)"
                    ".map(e => [e.name, e.decodedBodySize, e.transferSize])")
        finally:
            browser.quit()
    return shown, frames, loaded


def clicks(harness, page, site, quest, count):
    """COUNT timed clicks through QUEST, a new game when one ends."""
    times = []
    page.open(site.url(quest=quest, seed=11, name="Лена"))
    page.take_messages()
    while len(times) < count:
        took = page.driver.execute_script(TIMED_CLICK)
        page.take_messages()
        if took is None:
            page.open(site.url(quest=quest, seed=11 + len(times), name="Лена"))
            page.take_messages()
            continue
        times.append(took)
    return times


def main():
    options = arguments()
    os.environ["ROZEZ_WEB_PAGE"] = options.page
    os.environ.setdefault("ROZEZ_WEB_OUT", str(SOURCE / "build/web/bench"))
    import harness
    from page import Page

    site = harness.Site("bench-site")
    subprocess.run([options.quest_writer, str(site.folder / "maximal.qm")], check=True)
    print("The page in %s, served at %s" % (options.page, site.origin))

    shown, frames, loaded = first_screen(harness, site, options.runs)
    print("navigation to the demo's first screen, cold, ms (%d runs):" % options.runs)
    print("  shown:  " + figures(shown))
    print("  drawn:  " + figures(frames) + "   (target 500)")

    browser = harness.start_browser("bench-clicks")
    try:
        page = Page(browser)
        demo = clicks(harness, page, site, "demo.qm", options.clicks)
        print("a click to the next screen drawn, ms (%d clicks):" % len(demo))
        print("  demo:          " + figures(demo) + "   (target 5)")
        maximal = clicks(harness, page, site, "maximal.qm", options.clicks)
        print("  maximal quest: " + figures(maximal) + "   (target 20)")
    finally:
        browser.quit()
        site.close()

    total = packed = 0
    print("loaded by the page (bytes as sent, gzipped):")
    for name, size, _ in loaded:
        path = site.folder / name.split("?")[0].rsplit("/", 1)[-1]
        zipped = len(gzip.compress(path.read_bytes(), 9)) if path.is_file() else size
        total += size
        packed += zipped
        print("  %-40s %9d %9d" % (name.rsplit("/", 1)[-1][:40], size, zipped))
    print("  %-40s %9d %9d   (targets 1500000, 600000)" % ("all", total, packed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
