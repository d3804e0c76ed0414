#pragma once
// The one place where 8-bit text (the system code page, UTF-8 on Linux) and
// UTF-16 text meet. Conversions never fail: what cannot be represented
// becomes U+FFFD.
#include <string>
#include <string_view>

std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);
// The same, appended to out.
void AppendWideAsAnsi(std::string& out, std::u16string_view text);
// The length WideToAnsi(text) has, without making it.
size_t AnsiLength(std::u16string_view text);

// 8-bit text read from a file: UTF-8 when all of it is valid UTF-8, which
// text in another code page almost never is; otherwise the Russian Windows
// code page, in which files from Windows systems were written.
bool IsValidUtf8(std::string_view text);
std::u16string Windows1251ToWide(std::string_view text);
