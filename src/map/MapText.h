#pragma once
// Quest texts made fit for a label of the map: a quest's text may hold
// anything (control characters, unpaired surrogates, markup, a whole
// novel), and a label must stay short, valid UTF-8 and valid markup.
#include <cstddef>
#include <string>
#include <string_view>

// Text on one line: whitespace and control characters become single
// spaces, the ends are trimmed, what XML cannot hold (unpaired surrogates,
// U+FFFE, U+FFFF) becomes U+FFFD, and a text longer than MaxCharacters
// code points is cut to at most MaxCharacters - 1 of them (at the end of a
// word, where that keeps two thirds) and "…". UTF-8.
std::string ShortMapText(std::u16string_view Text, size_t MaxCharacters);

// Utf8 as the text of a Graphviz HTML-like label: & < > " as entities,
// backslashes doubled, broken into lines of at most LineWidth code points at spaces where it can
// be ("<br/>" between lines; a word longer than a line is split).
std::string HtmlLabelLines(std::string_view Utf8, size_t LineWidth);

// & < > " as entities, backslashes doubled.
std::string HtmlEscaped(std::string_view Utf8);
