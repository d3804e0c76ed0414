"""The transcript cases the other builds of the tool are compared on
(.ci/compare-builds): the worked examples with their scripts, the demo quest
over many seeds with one list of answers, and a Cyrillic file name. Read
from that script and the examples, so the two lists stay one."""
import json
import re
from pathlib import Path

from harness import SOURCE

DATA = SOURCE / "tests/data"


def demo_answers_and_seeds():
    script = (SOURCE / ".ci/compare-builds").read_text(encoding="utf-8")
    answers = re.search(r"^answers=(\S+)$", script, re.M).group(1).split(",")
    first, last = map(int, re.search(r"for seed in \$\(seq (\d+) (\d+)\); do\n\s*same \"demo",
                                     script).groups())
    return answers, range(first, last + 1)


def windows_compare_cases(demo):
    """(label, quest file, its source path, seed, name, tokens) for each case;
    DEMO is the demo quest's path."""
    cases = []
    for script in sorted(DATA.glob("example*.json")):
        example = json.loads(script.read_text(encoding="utf-8"))
        cases.append((script.stem, script.stem + ".qm", DATA / (script.stem + ".qm"),
                      example["seed"], example["name"], example["tokens"]))
    answers, seeds = demo_answers_and_seeds()
    for seed in seeds:
        cases.append(("demo seed %d" % seed, "demo.qm", Path(demo), seed, "Лена", answers))
    cases.append(("Cyrillic file name", "Маяк на Сером мысе.qm", Path(demo), 5, "Искатель Ёж",
                  answers))
    return cases
