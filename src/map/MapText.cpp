#include "map/MapText.h"

#include <vector>

namespace {

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

bool IsBlank(char32_t C) {
  return C <= 0x20 || (C >= 0x7F && C <= 0xA0) || C == 0x2028 || C == 0x2029;
}

// The code points of Text up to the first Limit + 1 of them that are not
// blank runs, blank runs as one space; the rest of Text is never looked at.
std::u32string CodePoints(std::u16string_view Text, size_t Limit) {
  std::u32string points;
  for (size_t i = 0; i < Text.size() && points.size() <= Limit; ++i) {
    char32_t c = Text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
        Text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      ++i;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
      c = 0xFFFD;
    }
    if (IsBlank(c)) {
      if (!points.empty() && points.back() != U' ') {
        points += U' ';
      }
      continue;
    }
    points += c;
  }
  return points;
}

} // namespace

std::string ShortMapText(std::u16string_view Text, size_t MaxCharacters) {
  std::u32string points = CodePoints(Text, MaxCharacters);
  while (!points.empty() && points.back() == U' ') {
    points.pop_back();
  }
  if (points.size() > MaxCharacters && MaxCharacters > 0) {
    points.resize(MaxCharacters - 1);
    // At the end of a word, unless that loses more than a third.
    const size_t space = points.rfind(U' ');
    if (space != std::u32string::npos && space >= points.size() * 2 / 3) {
      points.resize(space);
    }
    while (!points.empty() && points.back() == U' ') {
      points.pop_back();
    }
    points += U'…';
  }
  std::string out;
  for (char32_t c : points) {
    AppendUtf8(out, c);
  }
  return out;
}

std::string HtmlEscaped(std::string_view Utf8) {
  std::string out;
  out.reserve(Utf8.size());
  for (char c : Utf8) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\\':
      // Graphviz reads \G, \N, \E ... in a label's text as names (after the
      // entities, so no entity helps); a doubled backslash is one.
      out += "\\\\";
      break;
    default:
      out += c;
    }
  }
  return out;
}

namespace {

// Utf8 split at spaces into words, each a run of whole code points.
std::vector<std::string_view> Words(std::string_view Utf8) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start <= Utf8.size()) {
    const size_t end = std::min(Utf8.find(' ', start), Utf8.size());
    if (end > start) {
      words.push_back(Utf8.substr(start, end - start));
    }
    start = end + 1;
  }
  return words;
}

size_t CodePointCount(std::string_view Utf8) {
  size_t count = 0;
  for (char c : Utf8) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// The byte length of the first Count code points of Utf8.
size_t PrefixBytes(std::string_view Utf8, size_t Count) {
  size_t bytes = 0;
  for (size_t seen = 0; bytes < Utf8.size(); ++bytes) {
    if ((static_cast<unsigned char>(Utf8[bytes]) & 0xC0) != 0x80 && seen++ == Count) {
      break;
    }
  }
  return bytes;
}

} // namespace

std::string HtmlLabelLines(std::string_view Utf8, size_t LineWidth) {
  LineWidth = std::max<size_t>(LineWidth, 1);
  std::vector<std::string> lines;
  size_t lineLength = 0;
  for (std::string_view word : Words(Utf8)) {
    size_t length = CodePointCount(word);
    if (!lines.empty() && lineLength + 1 + length <= LineWidth) {
      lines.back() += ' ';
      lines.back() += word;
      lineLength += 1 + length;
      continue;
    }
    while (length > LineWidth) {
      const size_t cut = PrefixBytes(word, LineWidth);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
      length -= LineWidth;
    }
    lines.emplace_back(word);
    lineLength = length;
  }
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) {
      out += "<br/>";
    }
    out += HtmlEscaped(line);
  }
  return out;
}
