/*
 * Converts text between UTF-8 and UTF-16, with a one-way table lookup for Windows-1251 input.
 * Validation and widening share one decoder that moves the caller's index forward, so both judge a
 * sequence by the same rules. In the other direction, text is appended to a caller's string, first
 * by a fast loop for short encodings and then by a general loop that continues from the same
 * index. The length calculation repeats the encoder's size rules without writing anything, so the
 * two have to change together.
 */
#include "support/CodePage.h"

#include <cstdint>

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; advances i past what it used.
// Overlong forms, surrogates and truncated sequences give U+FFFD and use one byte.
char32_t DecodeOne(std::string_view text, size_t& i) {
  // The cast keeps bytes from 0x80 up positive where char is signed; the comparisons and shifts
  // below depend on that.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t length;
  char32_t code;
  // The smallest code point that needs this length. C0 80 decodes to 0, which is below 0x80, so it
  // is rejected as overlong.
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return Replacement;
  }
  // Checked before the continuation bytes are read, so the loop below stays inside the text.
  if (i + length > text.size()) {
    ++i;
    return Replacement;
  }
  for (size_t k = 1; k < length; ++k) {
    const uint8_t next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is used up, so the byte that broke the sequence is decoded in its own
      // right: E2 41 gives U+FFFD and then "A".
      ++i;
      return Replacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return Replacement;
  }
  i += length;
  return code;
}

// Does not check for surrogates or values above U+10FFFF; the caller replaces lone surrogates
// beforehand.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Windows-1251 from 0x80 on; 0x98 has no character.
constexpr char16_t Windows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

} // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    // A rejected sequence is the only one that takes a single byte of 0x80 or more.
    DecodeOne(text, i);
    // The test is on bytes used, not on the returned value, because a correctly encoded U+FFFD (EF
    // BF BD) is valid and advances by three.
    if (i == start + 1 && static_cast<uint8_t>(text[start]) >= 0x80) {
      return false;
    }
  }
  return true;
}

std::u16string Windows1251ToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    out += byte < 0x80 ? static_cast<char16_t>(byte) : Windows1251High[byte - 0x80];
  }
  return out;
}

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  // Enough for any input: a sequence never yields more units than it has bytes.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char32_t code = DecodeOne(text, i);
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits give D83D, the lower ten
      // DE00.
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  AppendWideAsAnsi(out, text);
  return out;
}

size_t AnsiLength(std::u16string_view text) {
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      length += 1;
    } else if (unit < 0x800) {
      length += 2;
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      length += 4;
      // The low surrogate is already counted in the four bytes.
      ++i;
    } else {
      length += 3; // the rest of the plane, and U+FFFD for a lone surrogate
    }
  }
  return length;
}

void AppendWideAsAnsi(std::string& out, std::u16string_view text) {
  // Most texts are Cyrillic: units below U+0800 are written straight into
  // the buffer, the rest one code point at a time.
  size_t i = 0;
  {
    const size_t start = out.size();
    // Two bytes per unit is the most the fast loop can write, so it needs no bounds check.
    out.resize(start + 2 * text.size());
    // Taken after the resize, which may move the string's storage.
    char* at = out.data() + start;
    for (; i < text.size(); ++i) {
      const char16_t unit = text[i];
      if (unit < 0x80) {
        *at++ = static_cast<char>(unit);
      } else if (unit < 0x800) {
        *at++ = static_cast<char>(0xC0 | (unit >> 6));
        *at++ = static_cast<char>(0x80 | (unit & 0x3F));
      } else {
        break;
      }
    }
    // Cuts off the unwritten tail; otherwise zero bytes would stand between this part and what the
    // next loop appends.
    out.resize(static_cast<size_t>(at - out.data()));
  }
  for (; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = Replacement; // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, code);
  }
}
