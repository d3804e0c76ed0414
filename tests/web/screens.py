"""A screen as the native transcript writes it and as the page shows it, in
one comparable form: the story text with its line breaks as "\n" and its
blue ranges counted in UTF-16 units from 1 in that text, the panel's lines,
the answers' texts without their leading hyphen, and their enabled flags."""
import struct


def utf16_units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return list(struct.unpack("<%dH" % (len(data) // 2), data))


def from_units(units):
    return struct.pack("<%dH" % len(units), *units).decode("utf-16-le", "replace")


def with_plain_line_breaks(text, blue):
    """TEXT with "\r\n" (and a lone "\r") as "\n", and BLUE's ranges moved
    to match: the transcript counts the controls' "\r\n" as two units."""
    units = utf16_units(text)
    kept = []
    where = []  # where[i]: the new position of old unit i
    i = 0
    while i < len(units):
        where.append(len(kept))
        if units[i] == 0x0D:
            if i + 1 < len(units) and units[i + 1] == 0x0A:
                where.append(len(kept))
                i += 1
            kept.append(0x0A)
        else:
            kept.append(units[i])
        i += 1
    where.append(len(kept))
    moved = []
    for start, length in blue:
        first = where[min(start - 1, len(where) - 1)]
        last = where[min(start - 1 + length, len(where) - 1)]
        moved.append((first + 1, last - first))
    return from_units(kept), moved


def answer_text(text):
    text = text.strip()
    return text[2:] if text.startswith("- ") else text


def panel_lines(text):
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    return [line.strip() for line in lines if line.strip()]


def comparable(screen, keep_empty_blue=True):
    """The parts of a screen (a transcript's or the page's) the two share."""
    text, blue = with_plain_line_breaks(screen["text"], screen["blue"])
    if not keep_empty_blue:
        blue = [span for span in blue if span[1] > 0]
    return {
        "caption": screen["caption"],
        "text": text,
        "blue": [list(span) for span in blue],
        "blue_texts": [from_units(utf16_units(text)[s - 1:s - 1 + n]) for s, n in blue],
        "panel": panel_lines(screen["panel"]),
        "answers": [[answer_text(a["text"]), a["enabled"]] for a in screen["answers"]],
    }


def differences(expected, shown):
    """What differs between two comparable screens, as short lines."""
    lines = []
    for key in expected:
        if expected[key] != shown.get(key):
            lines.append("%s: expected %r\n%s  shown   %r" %
                         (key, expected[key], " " * len(key), shown.get(key)))
    return lines


def screens_of(events):
    """The transcript's events split at its screens: for each screen, the
    messages shown before it and the screen itself."""
    result = []
    messages = []
    for event in events:
        if event["ev"] == "msg":
            messages.append(event["text"])
        elif event["ev"] == "screen":
            result.append((messages, event))
            messages = []
    return result
